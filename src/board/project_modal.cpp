/*
 * Builds one form for creating or editing a project and keeps it in step with a ProjectModalState.
 * A widget's signal calls a setter on the state, the state emits changed(), and showState() writes
 * back what differs and makes the chips anew. The widgets are made once in build(), which decides
 * by mode and repository which parts exist, so pointers to the optional parts can stay null. The
 * constructor depends on its order: build, load, connect, show, then apply the look. The chips
 * carry colours fixed when they are made, so a change of look remakes them too.
 */
#include "board/project_modal.h"

#include "board/note_box.h"
#include "board/project_modal_state.h"
#include "model/category.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "screenkit/board_text.h"
#include "screenkit/form_fields.h"
#include "ui/accent_button.h"
#include "ui/arrow_focus_group.h"
#include "ui/flow_row.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/select_chip.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Rel = GSFont::TextStyle;
const GSFont projectNameStyle = GSFontStyles::semiStyle(19, Rel::title3);
const GSFont projectSmallStyle = GSFontStyles::sansStyle(11, Rel::caption);
const GSFont projectRepoStyle = GSFontStyles::monoStyle(11, Rel::caption);
const GSFont projectDetailStyle = GSFontStyles::sansStyle(13, Rel::callout, 1.6);
const GSFont projectDeleteStyle = GSFontStyles::sansStyle(11.5, Rel::caption);
const GSFont projectButtonStyle = GSFont::button;
const GSFont projectSwitchStyle = GSFontStyles::sansStyle(12.5, Rel::callout);
// The description box's height at a text scale of 1. applyLook() multiplies it, so at 1.2 the box
// is 108 high.
constexpr double detailHeight = 90;

// The repository's pill: an accent dot and the full name on the chip colour.
class RepoPill : public KitWidget {
public:
    explicit RepoPill(QString name, QWidget* parent) : KitWidget(parent), m_name(std::move(name)) {}

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(styled(projectRepoStyle).font());
        // Left margin 10, dot 6, gap 8, the text, right margin 10. A name 90.3 wide gives 124.3,
        // rounded up to 125 so that the last letter is not cut. paintEvent() uses the same
        // figures, so the two must change together.
        return {int(std::ceil(10 + 6 + 8 + metrics.horizontalAdvance(m_name) + 10)),
                int(std::ceil(metrics.height() + 10))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette& palette = look().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No outline around the pill and the dot; the pen comes back below because text is drawn
        // with it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.chip);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
        painter.setBrush(palette.accent);
        // Half the height less the dot's radius of 3 centres it: in a pill 30 high it runs from 12
        // to 18.
        painter.drawEllipse(QRectF(10, height() / 2.0 - 3, 6, 6));
        painter.setPen(palette.accent);
        painter.setFont(styled(projectRepoStyle).font());
        // The text starts at 24, which is the margin, dot and gap of sizeHint() added up.
        painter.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    }

private:
    QString m_name;
};

QString stageTitle(Stage stage)
{
    return rawText(stage).toUpper();
}

} // namespace

// The state is made before the widget base exists, so it cannot be given its parent here; the
// private constructor both public ones lead to adopts it.
ProjectModal::ProjectModal(AppState& state, ModelContext& context, QWidget* parent)
    : ProjectModal(state, context, new ProjectModalState(state, context), parent)
{}

ProjectModal::ProjectModal(AppState& state, ModelContext& context, Project& project, QWidget* parent)
    : ProjectModal(state, context, new ProjectModalState(state, context, project), parent)
{}

ProjectModal::ProjectModal(AppState&, ModelContext&, ProjectModalState* modal, QWidget* parent)
    : KitWidget(parent), m_state(modal)
{
    // From here the form owns the state and destroys it with itself, so a pointer to the state
    // must not outlive the form.
    m_state->setParent(this);
    setObjectName(QStringLiteral("projectForm"));
    build();
    // Loaded before changed() is connected, so the signal load() emits does not reach the form;
    // the explicit showState() below does the first fill instead.
    m_state->load();
    connect(m_state, &ProjectModalState::changed, this, &ProjectModal::showState);
    showState();
    applyLook();
}

// Runs once, before load(), so it may ask the state for its mode and project but not for the field
// values, which are not there yet. Signals are connected with m_state as the context object, so
// the connections end when the state is destroyed.
void ProjectModal::build()
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(22, 20, 22, 20);
    m_column->setSpacing(18);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("projectName"));
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("What are you making?"));
    // textEdited is emitted for typing but not for setText(), so showState() can write the field
    // without calling the setter again.
    connect(m_name, &QLineEdit::textEdited, m_state, &ProjectModalState::setName);
    // Return calls save() directly and does not pass through the Save button's enabled state, so
    // save() has to refuse a blank name itself.
    connect(m_name, &QLineEdit::returnPressed, m_state, [this] { m_state->save(); });
    m_column->addWidget(FormFields::underlined(m_name, 8));

    m_categoryRow = new QWidget;
    // The layout is not kept in a member; buildChips() reaches it through the row's layout().
    new FlowRow(4, m_categoryRow);
    m_noCategories = new BoardText(QStringLiteral("No categories yet \u2014 add one in Settings (Ctrl+,)."),
                                   projectSmallStyle, &Palette::dim);
    auto* categoryBlock = new QWidget;
    auto* categoryLayout = new QVBoxLayout(categoryBlock);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    categoryLayout->addWidget(m_categoryRow);
    categoryLayout->addWidget(m_noCategories);
    m_column->addWidget(FormFields::labelled(QStringLiteral("CATEGORY"), categoryBlock));

    m_stageRow = new QWidget;
    m_stageRow->setObjectName(QStringLiteral("stageRow"));
    new FlowRow(4, m_stageRow);
    m_column->addWidget(FormFields::labelled(QStringLiteral("STAGE"), m_stageRow));

    // Decided once, from the project as it is when the form is made. Without a repository
    // m_repoField, m_upgradesField, m_disconnect and m_filesUpgrades stay null, and code that uses
    // them has to check.
    if (const Project* project = m_state->project(); project && project->remote()) {
        auto* repo = new QWidget;
        auto* repoLayout = new QHBoxLayout(repo);
        repoLayout->setContentsMargins(0, 0, 0, 0);
        repoLayout->setSpacing(10);
        repoLayout->addWidget(new RepoPill(project->remote()->fullName(), repo));
        m_disconnect = new QuietButton(QStringLiteral("Disconnect"), projectSmallStyle, look().palette.danger, repo);
        m_disconnect->setObjectName(QStringLiteral("projectDisconnect"));
        m_disconnect->setToolTip(
            QStringLiteral("Also takes it out of Tavrin: its dependency card, verdicts and scan entry go"));
        connect(m_disconnect, &KitButton::clicked, m_state, [this] { m_state->disconnect(); });
        repoLayout->addWidget(m_disconnect);
        repoLayout->addStretch(1);
        m_repoField = FormFields::labelled(QStringLiteral("REPO"), repo);
        m_column->addWidget(m_repoField);

        auto* upgrades = new QWidget;
        auto* upgradesRow = new QHBoxLayout(upgrades);
        upgradesRow->setContentsMargins(0, 0, 0, 0);
        upgradesRow->setSpacing(12);
        auto* words = new QVBoxLayout;
        words->setSpacing(3);
        const QString title = QStringLiteral("File Tavrin's ready batch as a task");
        words->addWidget(new BoardText(title, projectSwitchStyle, &Palette::ink, upgrades));
        words->addWidget(new BoardText(QStringLiteral("One card in To Do with the command, kept in step with the "
                                                      "verdicts and withdrawn if the batch empties before you touch "
                                                      "it."),
                                       projectSmallStyle, &Palette::dim, upgrades));
        upgradesRow->addLayout(words, 1);
        m_filesUpgrades = new QCheckBox(upgrades);
        m_filesUpgrades->setObjectName(QStringLiteral("projectFilesUpgrades"));
        // The check box has no text of its own, so a screen reader is given the words of the label
        // beside it.
        m_filesUpgrades->setAccessibleName(title);
        // toggled is also emitted when showState() calls setChecked(). That ends at once, as the
        // setter returns when the value is the one it holds.
        connect(m_filesUpgrades, &QCheckBox::toggled, m_state, &ProjectModalState::setFilesUpgrades);
        upgradesRow->addWidget(m_filesUpgrades, 0, Qt::AlignTop);
        m_upgradesField = FormFields::labelled(QStringLiteral("UPGRADES"), upgrades);
        m_column->addWidget(m_upgradesField);
    }

    auto* box = new NoteBox;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(13, 12, 13, 12);
    // The editor has to be a direct child of the box: applyLook() sets the box's height through
    // the editor's parentWidget().
    m_detail = new QPlainTextEdit(box);
    // Tab goes on to the next control, as in every field of a form.
    m_detail->setTabChangesFocus(true);
    m_detail->setObjectName(QStringLiteral("projectDetail"));
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setPlaceholderText(QStringLiteral("What is this project, and what does done look like?"));
    // textChanged carries no text, so the lambda reads it from the editor. It also fires for
    // setPlainText(), where the setter's comparison stops the round trip.
    connect(m_detail, &QPlainTextEdit::textChanged, m_state, [this] { m_state->setDetail(m_detail->toPlainText()); });
    boxLayout->addWidget(m_detail);
    m_column->addWidget(FormFields::labelled(QStringLiteral("DESCRIPTION"), box));

    m_foot = new QWidget;
    auto* foot = new QHBoxLayout(m_foot);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(12);
    // Delete and the problem text exist in edit mode alone; in create mode both pointers stay
    // null.
    if (m_state->mode() == ProjectModalState::Mode::edit) {
        m_delete = new QuietButton(QStringLiteral("Delete project"), projectDeleteStyle, look().palette.danger, m_foot);
        m_delete->setObjectName(QStringLiteral("projectDelete"));
        // Deletes nothing yet. It sets a flag, and showState() answers by swapping the foot for
        // the confirmation, whose own Delete button does the work.
        connect(m_delete, &KitButton::clicked, m_state, [this] { m_state->setConfirmingDelete(true); });
        foot->addWidget(m_delete);
        m_problem = new BoardText(QString(), projectSmallStyle, &Palette::danger, m_foot);
        m_problem->setObjectName(QStringLiteral("projectProblem"));
        foot->addWidget(m_problem, 1);
    }
    foot->addStretch(1);
    m_cancel = new QuietButton(QStringLiteral("Cancel"), projectButtonStyle, std::nullopt, m_foot);
    m_cancel->setObjectName(QStringLiteral("projectCancel"));
    connect(m_cancel, &KitButton::clicked, m_state, &ProjectModalState::close);
    foot->addWidget(m_cancel);
    m_save = new AccentButton(m_state->mode() == ProjectModalState::Mode::create ? QStringLiteral("Add")
                                                                                 : QStringLiteral("Save"),
                              projectButtonStyle, 16, 8, 6, m_foot);
    m_save->setObjectName(QStringLiteral("projectSave"));
    connect(m_save, &KitButton::clicked, m_state, [this] { m_state->save(); });
    foot->addWidget(m_save);
    m_column->addWidget(m_foot);

    // The delete confirmation stands in place of the foot while it asks.
    m_confirm = new QWidget;
    m_confirm->setObjectName(QStringLiteral("projectDeleteConfirmation"));
    auto* confirm = new QVBoxLayout(m_confirm);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(6);
    m_confirmTitle = new BoardText(QString(), GSFont::strong, &Palette::ink, m_confirm);
    confirm->addWidget(m_confirmTitle);
    m_confirmMessage = new BoardText(QString(), projectSmallStyle, &Palette::ink2, m_confirm);
    confirm->addWidget(m_confirmMessage);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(12);
    answers->addStretch(1);
    m_keep = new QuietButton(QStringLiteral("Keep it"), projectButtonStyle, std::nullopt, m_confirm);
    m_keep->setObjectName(QStringLiteral("projectKeep"));
    connect(m_keep, &KitButton::clicked, m_state, [this] { m_state->setConfirmingDelete(false); });
    answers->addWidget(m_keep);
    m_confirmDelete = new QuietButton(QStringLiteral("Delete"), projectButtonStyle, look().palette.danger, m_confirm);
    m_confirmDelete->setObjectName(QStringLiteral("projectConfirmDelete"));
    connect(m_confirmDelete, &KitButton::clicked, m_state, [this] { (void)m_state->deleteProject(); });
    answers->addWidget(m_confirmDelete);
    confirm->addLayout(answers);
    // Foot and confirmation both stay in the column for the form's whole life; showState() keeps
    // exactly one of them visible.
    m_column->addWidget(m_confirm);
}

// Makes both rows of chips anew from the state. It runs on each changed(), so even a letter typed
// in the name replaces the chips: do not keep a SelectChip pointer across a change of state.
void ProjectModal::buildChips()
{
    const Look current = look();
    // The chip that has the keyboard hands it to its successor in the same
    // place, so choosing with Space leaves the keyboard on the row.
    const QList<SelectChip*> oldChips = m_categoryChips + m_stageChips;
    // Read before the loop below, because hiding the focused chip moves the keyboard elsewhere.
    // The index counts across both rows: with three categories, the second stage chip is 3 + 1 =
    // 4. It is -1 when no chip has the keyboard.
    const qsizetype focused = oldChips.indexOf(qobject_cast<SelectChip*>(QApplication::focusWidget()));
    // Chips go later: the one clicked, or one a change of look is being
    // handed to, may be mid-event.
    for (SelectChip* chip : oldChips) {
        chip->hide();
        // Taken out of the layout now, since the deletion comes later and the old chip would
        // otherwise still take a place beside its successor.
        chip->parentWidget()->layout()->removeWidget(chip);
        chip->deleteLater();
    }
    m_categoryChips.clear();
    const QList<Category*> categories = m_state->categories();
    for (Category* category : categories) {
        // The hue depends on the theme and is handed over at construction, which is why
        // applyLook() has to call this method.
        const QColor hue = current.theme == Theme::light ? category->hue().light : category->hue().dark;
        auto* chip = new SelectChip(category->name().toUpper(), hue,
                                    category == m_state->category() ? SelectChip::State::selected
                                                                    : SelectChip::State::unselected,
                                    m_categoryRow);
        connect(chip, &KitButton::clicked, m_state, [this, category] { m_state->setCategory(category); });
        m_categoryRow->layout()->addWidget(chip);
        m_categoryChips.append(chip);
    }
    // Either the chips or the hint that there are none is shown, never both.
    m_categoryRow->setVisible(!categories.isEmpty());
    m_noCategories->setVisible(categories.isEmpty());

    m_stageChips.clear();
    for (Stage stage : m_state->offeredStages()) {
        auto* chip = new SelectChip(
            stageTitle(stage), current.palette.accent,
            stage == m_state->stage() ? SelectChip::State::selected : SelectChip::State::unselected, m_stageRow);
        connect(chip, &KitButton::clicked, m_state, [this, stage] { m_state->setStage(stage); });
        m_stageRow->layout()->addWidget(chip);
        m_stageChips.append(chip);
    }
    // Each row of chips is one Tab stop, right after the name as the form
    // reads, whatever the order the chips were made in; the arrows choose
    // within a row.
    QWidget* before = m_name;
    for (const QList<SelectChip*>& row : {m_categoryChips, m_stageChips}) {
        QList<QWidget*> members;
        // Stays null when no chip in the row is selected, as for a project without a category.
        QWidget* stop = nullptr;
        for (SelectChip* chip : row) {
            members.append(chip);
            if (chip->isSelected())
                stop = chip;
            // Each chip is placed after the one before it, and `before` carries over from the
            // first row to the second, giving name, categories, stages. With no categories the
            // stages follow the name directly.
            QWidget::setTabOrder(before, chip);
            before = chip;
        }
        ArrowFocusGroup::join(members, stop);
    }
    // An index of -1, or one past the end because there are now fewer chips, yields null, and the
    // keyboard is left where it is.
    if (SelectChip* successor = (m_categoryChips + m_stageChips).value(focused)) {
        // Shown now rather than by its row later, or it could not take the keyboard.
        successor->show();
        successor->setFocus(Qt::TabFocusReason);
    }
}

// Brings the widgets in line with the state after each change, including the changes the widgets
// themselves caused.
void ProjectModal::showState()
{
    // Written only when different: setText() puts the cursor at the end, so an unconditional write
    // would throw it there after each letter typed in the middle of the name.
    if (m_name->text() != m_state->name())
        m_name->setText(m_state->name());
    // The same holds here, and setPlainText() would also drop the undo history.
    if (m_detail->toPlainText() != m_state->detail())
        m_detail->setPlainText(m_state->detail());
    buildChips();
    // Asked again each time, because Disconnect can take the repository away while the form is
    // open.
    const bool hasRepository = m_state->project() && m_state->project()->remote();
    for (QWidget* field : {m_repoField, m_upgradesField})
        if (field && !hasRepository)
            field->hide();
    if (m_filesUpgrades && m_filesUpgrades->isChecked() != m_state->filesUpgrades())
        m_filesUpgrades->setChecked(m_state->filesUpgrades());
    if (m_problem) {
        m_problem->setText(m_state->problem().value_or(QString()));
        m_problem->setVisible(m_state->problem().has_value());
    }
    m_save->setEnabled(m_state->canSave());
    const bool asks = m_state->isConfirmingDelete();
    m_foot->setVisible(!asks);
    m_confirm->setVisible(asks);
    // Both texts are empty in create mode, where the confirmation has no button that opens it.
    m_confirmTitle->setText(m_state->deleteTitle());
    m_confirmMessage->setText(m_state->deleteMessage());
}

bool ProjectModal::event(QEvent* event)
{
    // The look is applied first, and the event still goes on to the base class.
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return KitWidget::event(event);
}

// Needs the widgets of build(), so the constructor calls it last; afterwards it runs on each
// change of look.
void ProjectModal::applyLook()
{
    const Look current = look();
    const Palette& palette = current.palette;
    m_name->setFont(styled(projectNameStyle).font());
    FormFields::colour(m_name, palette.ink, palette.dim);
    m_detail->setFont(styled(projectDetailStyle).font());
    FormFields::colour(m_detail, palette.ink2, palette.dim);
    m_detail->parentWidget()->setFixedHeight(int(std::round(detailHeight * current.textScale)));
    buildChips();
}

QSize ProjectModal::minimumSizeHint() const
{
    // The chip rows wrap: their least height (every chip on a row of its own)
    // is no floor for the form, whose height follows its width.
    return {KitWidget::minimumSizeHint().width(), 0};
}

void ProjectModal::mousePressEvent(QMouseEvent* event)
{
    // A press on the form, or on a disabled button that hands it on, is no
    // press on the frame's backdrop, which would dismiss the modal.
    event->accept();
}

void ProjectModal::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // Happens on each show, not just the first, so a form shown again starts at the name.
    m_name->setFocus();
}

#include "moc_project_modal.cpp"
