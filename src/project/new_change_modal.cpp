/*
 * Builds the widgets of the modal once and then keeps them in step with NewChangeState. Clicks and
 * typing call the state's setters; its changed signal runs showState, which chooses between the
 * note and the form, refills the branch lists and updates the footer and the button. Opening and
 * reading go through NewChangeFlow, which reports back by changing the same state, so the widgets
 * hold no decisions of their own.
 */
#include "project/new_change_modal.h"

#include "model/project.h"
#include "model/project_lookup.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"
#include "project/branch_row.h"
#include "project/growing_text_height.h"
#include "ui/accent_button.h"
#include "ui/hairline.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/modal_field.h"
#include "ui/modal_frame.h"
#include "ui/note_box.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Rel = GSFont::TextStyle;
const GSFont changeBranchStyle = GSFontStyles::monoStyle(11, Rel::caption);
const GSFont changeMarkStyle = GSFontStyles::monoStyle(10, Rel::caption2);
const GSFont changeFieldStyle = GSFontStyles::sansStyle(12.5, Rel::callout);
constexpr int fromListHeight = 190;
constexpr int intoListHeight = 150;

NewChangeState::Kind kindOf(const Project* project)
{
    // A missing project or remote counts as a pull request, as does a provider other than gitlab.
    // The kind decides the wording, the forge's name and the mark before a number.
    const RemoteSource* remote = project ? project->remote() : nullptr;
    return remote && remote->providerRaw() == QLatin1String("gitlab") ? NewChangeState::Kind::mergeRequest
                                                                      : NewChangeState::Kind::pullRequest;
}

// The INTO button: the branch in accent and a fold mark, on the chip colour.
class IntoChip : public KitButton {
public:
    explicit IntoChip(QWidget* parent) : KitButton(parent)
    {
        setObjectName(QStringLiteral("intoChip"));
        setToolTip(QStringLiteral("Which branch this merges into"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Whether the list of bases is open under the chip.
    enum class List { closed, open };

    void show(const QString& base, List list)
    {
        // Sets the text and the mark only; unlike QWidget::show() it does not touch visibility.
        // The size policy is Fixed and sizeHint depends on both strings, so the layout has to be
        // told as well as the painter.
        m_base = base;
        m_mark = list == List::open ? QStringLiteral("⌃") : QStringLiteral("⌄");
        updateGeometry();
        update();
    }
    QString text() const { return m_base; }
    QSize sizeHint() const override
    {
        // The width is 10 pixels of padding on each side, the name, a gap of 8 and the mark: a
        // name 60 wide and a mark 7 wide give 20 + 60 + 8 + 7 = 95. paintEvent places the texts by
        // the same numbers, so the two change together.
        const QSizeF name = KitPainting::textSize(m_base, styled(changeBranchStyle).font());
        const QSizeF mark = KitPainting::textSize(m_mark, styled(changeMarkStyle).font());
        return {int(std::ceil(20 + name.width() + 8 + mark.width())),
                int(std::ceil(10 + std::max(name.height(), mark.height())))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette palette = look().palette;
        KitPainting::fillRounded(painter, rect(), 5, palette.chip);
        const QFont nameFont = styled(changeBranchStyle).font();
        const double nameWidth = KitPainting::textSize(m_base, nameFont).width();
        KitPainting::drawText(painter, QRectF(10, 0, nameWidth + 1, height()), m_base, nameFont, palette.accent);
        KitPainting::drawText(painter, QRectF(10 + nameWidth + 8, 0, width(), height()), m_mark,
                              styled(changeMarkStyle).font(), palette.dim);
    }

private:
    QString m_base;
    QString m_mark;
};

// A branch list of at most `limit` pixels, scrolling beyond.
QWidget* branchList(QVBoxLayout*& rows, int limit, const QString& name)
{
    // The caller gets two handles: `rows`, where branch rows are added, and the returned scroll
    // area, whose height fitList sets.
    auto* scroll = new QuietScroll;
    scroll->setObjectName(name);
    scroll->setThumbWidth(2.4);
    // The rule colour shows through the 1-pixel gaps between rows as separators.
    auto* ground = new PaletteGround(&Palette::rule, 8);
    rows = new QVBoxLayout(ground);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(1);
    scroll->setContent(ground);
    scroll->setMaximumHeight(limit);
    return scroll;
}

// The list as tall as its rows, up to its limit.
void fitList(QWidget* scroll, QVBoxLayout* rows, int limit)
{
    // Margins, row hints and the gaps between rows: three rows of 30 give 2 + 90 + 2 = 94, while
    // eight give 2 + 240 + 7 = 249, which the FROM list cuts to 190. Rows that clearRows took out
    // are no longer in the layout, so they do not count even while they wait for deletion.
    int height = rows->contentsMargins().top() + rows->contentsMargins().bottom();
    for (int i = 0; i < rows->count(); ++i)
        if (QWidget* row = rows->itemAt(i)->widget())
            height += row->sizeHint().height() + (i > 0 ? rows->spacing() : 0);
    scroll->setFixedHeight(std::min(height, limit));
}

void clearRows(QVBoxLayout* rows)
{
    // Lists are refilled from the state's change signal, which a row's own
    // click sends: the old rows go once that click is over.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Taking the item out of the layout leaves the widget a child of the ground, so
            // without hiding it the old row could show among the new ones until it is deleted.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller. It can go at once, since it does not own the
        // widget.
        delete item;
    }
}

} // namespace

// Members are initialised in the order of the class, so m_state is ready when the flow takes its
// share of it. `local` and `services` are moved away here; the body reads the local branch back
// from the state.
NewChangeModal::NewChangeModal(AppState& appState, ModelContext& context, QUuid projectID,
                               std::optional<BranchModals::LocalBranch> local, NewChangeFlow::Services services,
                               QWidget* parent)
    : ModalShell(
          QString(), 560, [this] { dismissModal(); }, parent),
      m_appState(appState),
      m_state(std::make_shared<NewChangeState>(kindOf(fetchProject(projectID, context)), std::move(local))),
      m_flow(new NewChangeFlow(appState, context, projectID, m_state, std::move(services), this))
{
    setObjectName(QStringLiteral("newChangeModal"));
    if (const Project* project = fetchProject(projectID, context))
        setTitle(project->name());

    // Chosen once, by whether a local branch was given. The button label is the text that follows
    // the picked head.
    const QString lead = m_state->local()
                             ? QStringLiteral("From ") + m_state->local()->name +
                                   QStringLiteral(", pushed to origin first — your own git and credentials.")
                             : QStringLiteral("From a branch that is already pushed. Tavrin does not have your "
                                              "working copy, so pushing stays where it is.");
    const ModalFrame frame =
        ModalFrame::build(*this, QStringLiteral("Open a ") + m_state->kindText(), lead, m_state->buttonLabel());
    QVBoxLayout* column = frame.column;

    m_note = new StyledLabel(QString(), ModalFrame::smallStyle, StyledLabel::role(&Palette::ink2));
    m_note->setObjectName(QStringLiteral("changeNote"));
    m_note->setWrapping(0);
    // showState and noteText reach this box as the label's parentWidget(), so the label has to
    // stay its direct child.
    auto* noteFrame = noteBox(m_note);
    noteFrame->setObjectName(QStringLiteral("changeNoteBox"));
    column->addWidget(noteFrame);

    // All fields up to the draft toggle sit in this one widget, so showState can swap the form for
    // the note with a single call.
    m_form = new QWidget;
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);
    m_uncommitted = new StyledLabel(m_state->uncommittedNote().value_or(QString()), ModalFrame::smallStyle,
                                    StyledLabel::role(&Palette::ink2));
    m_uncommitted->setWrapping(0);
    auto* uncommittedBox = noteBox(m_uncommitted);
    uncommittedBox->setObjectName(QStringLiteral("uncommittedNote"));
    // Shown or hidden here once; showState leaves this box alone.
    uncommittedBox->setVisible(m_state->uncommittedNote().has_value());
    form->addWidget(uncommittedBox);

    m_fromScroll = branchList(m_fromList, fromListHeight, QStringLiteral("fromList"));
    form->addWidget(new ModalField(QStringLiteral("FROM"), m_fromScroll));

    auto* into = new QWidget;
    auto* intoColumn = new QVBoxLayout(into);
    intoColumn->setContentsMargins(0, 0, 0, 0);
    intoColumn->setSpacing(8);
    auto* chip = new IntoChip(into);
    // The chip does not open the list itself: the state flips its flag, and showState then shows
    // or hides the list.
    connect(chip, &KitButton::clicked, m_state.get(), &NewChangeState::toggleChoosingBase);
    m_intoChip = chip;
    intoColumn->addWidget(chip, 0, Qt::AlignLeft);
    m_intoScroll = branchList(m_intoList, intoListHeight, QStringLiteral("intoList"));
    intoColumn->addWidget(m_intoScroll);
    form->addWidget(new ModalField(QStringLiteral("INTO"), into));

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("changeTitle"));
    m_title->setFrame(false);
    m_title->setPlaceholderText(QStringLiteral("What does this change do?"));
    // textEdited is sent for typing but not for setText, so a title that showState writes does not
    // come back as an edit.
    connect(m_title, &QLineEdit::textEdited, m_state.get(), &NewChangeState::setTitle);
    auto* titleBlock = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBlock);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(6);
    titleColumn->addWidget(m_title);
    titleColumn->addWidget(new Hairline(Qt::Horizontal));
    form->addWidget(new ModalField(QStringLiteral("TITLE"), titleBlock));

    m_summary = new QPlainTextEdit;
    // Tab goes on to the next control, as in every field of a form.
    m_summary->setTabChangesFocus(true);
    m_summary->setObjectName(QStringLiteral("changeSummary"));
    m_summary->setFrameShape(QFrame::NoFrame);
    m_summary->setPlaceholderText(QStringLiteral("Optional. What a reader should know before the diff."));
    // textChanged can also be sent for formatting, and showState restyles this field. setSummary
    // ignores an equal text, which keeps such a signal from starting another round.
    connect(m_summary, &QPlainTextEdit::textChanged, this, [this] { m_state->setSummary(m_summary->toPlainText()); });
    form->addWidget(new ModalField(QStringLiteral("DESCRIPTION"), m_summary));

    m_draft = new QCheckBox(QStringLiteral("Open it as a draft"));
    m_draft->setObjectName(QStringLiteral("changeDraft"));
    connect(m_draft, &QCheckBox::toggled, m_state.get(), &NewChangeState::setAsDraft);
    form->addWidget(m_draft);
    column->addWidget(m_form);

    m_footer = frame.note;
    m_footer->setObjectName(QStringLiteral("changeFooter"));
    frame.cancel->setObjectName(QStringLiteral("changeCancel"));
    connect(frame.cancel, &KitButton::clicked, this, &NewChangeModal::dismissModal);
    m_open = frame.accent;
    m_open->setObjectName(QStringLiteral("changeOpen"));
    // NewChangeFlow::open checks only for a head and a running open. The other rules, such as a
    // title that is not blank and a head that differs from the base, are kept by asking canOpen
    // here.
    connect(m_open, &KitButton::clicked, this, [this] {
        if (m_state->canOpen())
            m_flow->open();
    });

    // Connected once the widgets exist, because showState uses them without null checks. The
    // direct call fills them before the first change arrives.
    connect(m_state.get(), &NewChangeState::changed, this, &NewChangeModal::showState);
    showState();
    // A forge reads its token from the keychain, which may wait with the
    // event loop running; the window that is making this modal is not to be
    // redrawn from inside that, so the read starts at the next turn.
    QTimer::singleShot(0, m_flow, &NewChangeFlow::load);
}

void NewChangeModal::dismissModal()
{
    // An open under way listens to the field cleared here and from then on counts its modal as
    // left.
    NewChangeFlow::dismiss(m_appState);
}

QString NewChangeModal::noteText() const
{
    // isHidden reads the box's own flag, so the answer also holds while the modal is not on
    // screen, when isVisible would be false.
    return m_note->parentWidget()->isHidden() ? QString() : m_note->text();
}

QString NewChangeModal::footerText() const
{
    return m_footer->text();
}

bool NewChangeModal::event(QEvent* event)
{
    // Fonts, colours and the text scale are set by hand in showState, so a new look needs another
    // run of it.
    if (event->type() == LookScope::changeEventType())
        showState();
    return ModalShell::event(event);
}

void NewChangeModal::showState()
{
    // The order of the cases matters. An arriving change comes first because the phase is still
    // Loaded then, and the empty offer comes last because fromOffer is also empty while the list
    // is loading or has failed. When no case applies, `note` stays unset and the form shows.
    std::optional<QString> note;
    if (const auto arriving = m_state->arriving()) {
        note = m_state->numberText(arriving->number) + QStringLiteral(" is open on ") + m_state->forgeName() +
               QStringLiteral(". Reading it in — it opens for review as soon as it arrives.");
    } else if (const auto* failed = std::get_if<NewChangeState::Failed>(&m_state->phase())) {
        note = failed->message;
    } else if (std::holds_alternative<NewChangeState::Loading>(m_state->phase())) {
        note = QStringLiteral("Reading the branches…");
    } else if (m_state->fromOffer().isEmpty()) {
        const QString base = m_state->base().isEmpty() ? QStringLiteral("the default branch") : m_state->base();
        note =
            QStringLiteral("Only ") + base + QStringLiteral(" is on the remote. Push a branch and this will find it.");
    }
    m_note->setText(note.value_or(QString()));
    m_note->parentWidget()->setVisible(note.has_value());
    m_form->setVisible(!note);

    // Under a note the hidden form is left as it was; it is brought up to date when it shows
    // again.
    if (!note) {
        const QString head = m_state->head() ? m_state->head()->name : QString();
        fillBranchList(m_fromList, m_state->fromOffer(), head, End::head);
        fitList(m_fromScroll, m_fromList, fromListHeight);
        // The member is a plain QWidget because IntoChip is known only in this file. The
        // constructor stores nothing but an IntoChip there, which is what makes the cast valid.
        static_cast<IntoChip*>(m_intoChip)
            ->show(m_state->base(), m_state->isChoosingBase() ? IntoChip::List::open : IntoChip::List::closed);
        m_intoScroll->setVisible(m_state->isChoosingBase());
        // A closed list keeps its old rows, and the next opening refills it.
        if (m_state->isChoosingBase()) {
            fillBranchList(m_intoList, m_state->intoOffer(), m_state->base(), End::base);
            fitList(m_intoScroll, m_intoList, intoListHeight);
        }
        // setText moves the cursor to the end, so it runs only on a real difference. While the
        // user types, the state already holds the same text and the cursor stays put.
        if (m_title->text() != m_state->title())
            m_title->setText(m_state->title());
    }

    const Look current = look();
    // Footer and button are updated under a note as well, so this stands outside the form's
    // branch. A problem takes the place of the hint, in red, until a new open clears it.
    const std::optional<QString> problem = m_state->problem();
    m_footer->setText(problem.value_or(m_state->hint()));
    if (problem)
        m_footer->setColour([](const Look& look) { return themeRed(look.theme); });
    else
        m_footer->setColour(StyledLabel::role(&Palette::dim));
    m_open->setTitle(m_state->buttonLabel());
    m_open->setEnabled(m_state->canOpen());
    const GSFontModifier fieldStyle{changeFieldStyle, current.textScale};
    // These are plain Qt widgets, so they get their font and colours from the look here. Text
    // colours the two editors and WindowText the checkbox label, and the transparent Base lets the
    // modal's ground show through.
    for (QWidget* field :
         {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_summary), static_cast<QWidget*>(m_draft)}) {
        field->setFont(fieldStyle.font());
        QPalette colours = field->palette();
        colours.setColor(QPalette::Text, current.palette.ink2);
        colours.setColor(QPalette::WindowText, current.palette.ink2);
        colours.setColor(QPalette::PlaceholderText, current.palette.dim);
        colours.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(colours);
    }
    // Measured with the font just set. Each edit of the summary announces a change and so leads
    // back here, which lets the field grow with its text.
    m_summary->setFixedHeight(growingTextHeight(m_summary->toPlainText(), fieldStyle, m_summary->width(), 2, 4));
}

void NewChangeModal::fillBranchList(QVBoxLayout* list, const QList<BranchSummary>& branches, const QString& selected,
                                    End end)
{
    clearRows(list);
    for (const BranchSummary& branch : branches) {
        auto* row =
            new BranchRow(branch, branch.name == selected ? BranchRow::Choice::chosen : BranchRow::Choice::other);
        // `branch` is captured by copy: the reference points into an offer list that is gone once
        // showState moves on, while the click comes later.
        connect(row, &KitButton::clicked, m_state.get(), [this, branch, end] {
            if (end == End::base)
                m_state->pickBase(branch);
            else
                m_state->pickHead(branch);
        });
        list->addWidget(row);
    }
}

#include "moc_new_change_modal.cpp"
