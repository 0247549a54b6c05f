/*
 * Lays out the form once in the constructor and from then on passes values two ways between its
 * controls and the shared TaskModalState. A user's edit goes from a control's signal to a setter
 * of the state; showState() goes the other way, copying the state into the controls and choosing
 * which rows are visible. The form keeps no task values of its own. Because some control signals
 * also fire when the program sets a value, showState() writes only on a difference or blocks the
 * signal, so a refresh does not come back as an edit.
 */
#include "tasks/task_form.h"

#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "screenkit/board_text.h"
#include "screenkit/form_fields.h"
#include "tasks/attachment_chips.h"
#include "tasks/choice_chips.h"
#include "tasks/due_control.h"
#include "tasks/task_labels.h"
#include "tasks/task_modal_state.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/link_chips.h"
#include "ui/link_text.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

using Rel = GSFont::TextStyle;
const GSFont formTitleStyle = GSFontStyles::semiStyle(19, Rel::title3);
const GSFont formPickerStyle = GSFontStyles::sansStyle(12.5, Rel::callout);
const GSFont formSmallStyle = GSFontStyles::sansStyle(11, Rel::caption);
const GSFont formBranchStyle = GSFontStyles::monoStyle(11, Rel::caption);
const GSFont formNoteStyle = GSFontStyles::sansStyle(13, Rel::callout, 1.6);
// Height of the note field at a text scale of 1; applyLook() multiplies it by the current scale.
constexpr double noteHeight = 170;
const QString noProjectLine =
    QStringLiteral("Nothing unfinished to put a task on. Make a project from the board first.");
const QString notePrompt =
    QStringLiteral("Everything you'd otherwise forget: measurements, part numbers, what you already tried.");

// The project picker's face: the category's dot, the name or its prompt, and ⌄.
class ProjectPicker : public KitButton {
public:
    explicit ProjectPicker(QWidget* parent) : KitButton(parent)
    {
        setObjectName(QStringLiteral("projectPicker"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Hides QWidget::show() for callers that hold a ProjectPicker. It does not make the widget
    // visible; it copies what the face needs from the project, so painting never goes back to the
    // project itself. Null gives the prompt and no category dot colour.
    void show(const Project* project)
    {
        m_name = project ? std::optional(project->name()) : std::nullopt;
        const Category* category = project ? project->category() : nullptr;
        // A missing or deleted category leaves the dot empty, and paintEvent() then fills it with
        // the rule colour.
        m_dot = category && !category->isDeleted() ? std::optional(category->hue().border) : std::nullopt;
        // The width in sizeHint() depends on the name, so the layout has to be told as well as the
        // painter.
        updateGeometry();
        update();
    }
    QString text() const { return m_name.value_or(QStringLiteral("Which project?")); }
    QSize sizeHint() const override
    {
        const QSizeF name = KitPainting::textSize(text(), styled(formPickerStyle).font());
        // Across: 22 for the two side margins of 11, 6 for the dot, 9 between dot and name, 8
        // after the name and 12 for the mark. A name 100 wide and 15 high asks for 157 by 31.
        // Rounding up keeps a fractional text size from being cut short.
        return {int(std::ceil(22 + 6 + 9 + name.width() + 8 + 12)), int(std::ceil(16 + name.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette palette = look().palette;
        KitPainting::fillRounded(painter, rect(), 6, palette.card);
        KitPainting::strokeRoundedInside(painter, rect(), 6, palette.rule);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot.value_or(palette.rule));
        painter.drawEllipse(QRectF(11, (height() - 6) / 2.0, 6, 6));
        const QFont small = styled(formSmallStyle).font();
        const double markWidth = KitPainting::textSize(QStringLiteral("⌄"), small).width();
        // The name starts at 26, which is the margin of 11, the dot's 6 and the gap of 9. With a
        // width of 200 and a mark 8 wide, the name gets 200 - 26 - 11 - 8 - 8 = 147 and ends at
        // 173, leaving 8 before the mark at 181. Longer names are elided to that same width, so
        // both expressions must change together.
        KitPainting::drawText(painter, QRectF(26, 0, width() - 26 - 11 - markWidth - 8, height()),
                              QFontMetricsF(styled(formPickerStyle).font())
                                  .elidedText(text(), Qt::ElideRight, width() - 26 - 11 - markWidth - 8),
                              styled(formPickerStyle).font(), m_name ? palette.ink : palette.dim);
        KitPainting::drawText(painter, QRectF(width() - 11 - markWidth, 0, markWidth + 1, height()),
                              QStringLiteral("⌄"), small, palette.dim);
    }

private:
    std::optional<QString> m_name;
    std::optional<QColor> m_dot;
};

} // namespace

TaskForm::TaskForm(TaskModalState& state, ModelContext& context, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context)
{
    setObjectName(QStringLiteral("taskForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(18);

    auto* projectControl = new QWidget;
    auto* projectLayout = new QVBoxLayout(projectControl);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    auto* picker = new ProjectPicker(projectControl);
    // The menu is built on each click so that it lists the projects of that moment. popup()
    // returns at once, so the menu has to live on the heap; deleting it on close keeps old menus
    // from piling up as children of the form.
    connect(picker, &KitButton::clicked, this, [this, picker] {
        QMenu* menu = makePickerMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(picker->mapToGlobal(QPoint(0, picker->height())));
    });
    m_picker = picker;
    projectLayout->addWidget(picker);
    m_noProject = new BoardText(noProjectLine, formSmallStyle, &Palette::dim, projectControl);
    m_noProject->setObjectName(QStringLiteral("noProject"));
    projectLayout->addWidget(m_noProject);
    m_projectRow = FormFields::labelled(QStringLiteral("PROJECT"), projectControl);
    column->addWidget(m_projectRow);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setFrame(false);
    // textEdited reports only the user's typing, so the setText() in showState() is not sent back
    // to the state.
    connect(m_title, &QLineEdit::textEdited, &m_state, &TaskModalState::setTitle);
    connect(m_title, &QLineEdit::returnPressed, &m_state, &TaskModalState::save);
    column->addWidget(FormFields::underlined(m_title, 8));

    auto* choices = new QHBoxLayout;
    choices->setSpacing(26);
    // The chips and the handler below use the same boardColumns() order, so a chip's index picks
    // its column: index 2 gives review. The priority and kind chips rest on the same pairing with
    // their own lists.
    m_columns = new ChoiceChips(TaskLabels::columnChoices());
    m_columns->setObjectName(QStringLiteral("columnChips"));
    connect(m_columns, &ChoiceChips::chosen, &m_state,
            [this](qsizetype i) { m_state.setColumn(TaskLabels::boardColumns().at(i)); });
    choices->addWidget(FormFields::labelled(QStringLiteral("COLUMN"), m_columns), 0, Qt::AlignTop);
    m_priorities = new ChoiceChips(TaskLabels::priorityChoices());
    m_priorities->setObjectName(QStringLiteral("priorityChips"));
    connect(m_priorities, &ChoiceChips::chosen, &m_state,
            [this](qsizetype i) { m_state.setPriority(TaskLabels::priorities().at(i)); });
    choices->addWidget(FormFields::labelled(QStringLiteral("PRIORITY"), m_priorities), 0, Qt::AlignTop);
    m_due = new DueControl;
    connect(m_due, &DueControl::dueChanged, &m_state, &TaskModalState::setDue);
    choices->addWidget(FormFields::labelled(QStringLiteral("DUE"), m_due), 0, Qt::AlignTop);
    choices->addStretch(1);
    column->addLayout(choices);

    m_kinds = new ChoiceChips(TaskLabels::kindChoices());
    m_kinds->setObjectName(QStringLiteral("kindChips"));
    connect(m_kinds, &ChoiceChips::chosen, &m_state,
            [this](qsizetype i) { m_state.setNextKind(TaskLabels::pickedKinds().at(i)); });
    column->addWidget(FormFields::labelled(QStringLiteral("KIND"), m_kinds), 0, Qt::AlignLeft);

    m_repeats = new ChoiceChips(TaskLabels::repeatChoices());
    m_repeats->setObjectName(QStringLiteral("repeatChips"));
    // Chip 0 is NO and has no entry in repeats(), hence the shift by one: chip 0 clears the
    // repeat, while chip 2 reads repeats().at(1) and sets 7 days.
    connect(m_repeats, &ChoiceChips::chosen, &m_state, [this](qsizetype i) {
        m_state.setRepeatsEvery(i == 0 ? std::nullopt : std::optional(TaskLabels::repeats().at(i - 1).days));
    });
    column->addWidget(FormFields::labelled(QStringLiteral("REPEATS"), m_repeats), 0, Qt::AlignLeft);

    auto* branchEditor = new QWidget;
    auto* branchLayout = new QVBoxLayout(branchEditor);
    branchLayout->setContentsMargins(0, 0, 0, 0);
    branchLayout->setSpacing(9);
    m_makesBranch = new QCheckBox(QStringLiteral("Start a branch for it"), branchEditor);
    m_makesBranch->setObjectName(QStringLiteral("makesBranch"));
    connect(m_makesBranch, &QCheckBox::toggled, &m_state, &TaskModalState::setMakesBranch);
    branchLayout->addWidget(m_makesBranch);
    // The prefix, name and base line share this one container, so showState() can hide them
    // together while the checkbox above them stays.
    m_branchDetails = new QWidget(branchEditor);
    auto* details = new QVBoxLayout(m_branchDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(9);
    // The chips are made in the order of allCases<BranchPrefix>(), and both the handler below and
    // showState() look positions up in that order.
    QList<ChoiceChips::Choice> prefixes;
    for (BranchPrefix prefix : allCases<BranchPrefix>())
        prefixes.append({label(prefix), [](const Look& look) { return look.palette.accent; }});
    m_prefixes = new ChoiceChips(prefixes, m_branchDetails);
    m_prefixes->setObjectName(QStringLiteral("prefixChips"));
    connect(m_prefixes, &ChoiceChips::chosen, &m_state,
            [this](qsizetype i) { m_state.choosePrefix(allCases<BranchPrefix>().at(i)); });
    details->addWidget(m_prefixes, 0, Qt::AlignLeft);
    m_branch = new QLineEdit;
    m_branch->setObjectName(QStringLiteral("branchField"));
    m_branch->setFrame(false);
    m_branch->setPlaceholderText(QStringLiteral("branch-name"));
    // Only the user's own typing counts as editing the name; the title's
    // follow writes through the state and never reaches this signal.
    connect(m_branch, &QLineEdit::textEdited, &m_state, &TaskModalState::setBranch);
    details->addWidget(FormFields::underlined(m_branch, 6));
    m_base = new BoardText(QString(), formSmallStyle, &Palette::dim, m_branchDetails);
    m_base->setObjectName(QStringLiteral("branchBase"));
    details->addWidget(m_base);
    branchLayout->addWidget(m_branchDetails);
    m_branchEditor = FormFields::labelled(QStringLiteral("BRANCH"), branchEditor);
    m_branchEditor->setObjectName(QStringLiteral("branchEditor"));
    column->addWidget(m_branchEditor);

    auto* started = new QWidget;
    auto* startedLayout = new QHBoxLayout(started);
    startedLayout->setContentsMargins(0, 0, 0, 0);
    startedLayout->setSpacing(10);
    m_startedName = new BoardText(QString(), formBranchStyle, &Palette::ink2, started);
    startedLayout->addWidget(m_startedName, 1);
    startedLayout->addSpacing(8);
    // Not kept as a member; showState() finds this button again by its object name, so the name
    // must match there.
    auto* openInCode = new QuietButton(QStringLiteral("Open in Code"), formSmallStyle, std::nullopt, started);
    openInCode->setObjectName(QStringLiteral("formOpenInCode"));
    connect(openInCode, &KitButton::clicked, &m_state, &TaskModalState::openInCode);
    startedLayout->addWidget(openInCode);
    m_startedRow = FormFields::labelled(QStringLiteral("BRANCH"), started);
    m_startedRow->setObjectName(QStringLiteral("startedBranch"));
    column->addWidget(m_startedRow);

    m_note = new QPlainTextEdit;
    // Tab goes on to the next control, as in every field of a form.
    m_note->setTabChangesFocus(true);
    m_note->setObjectName(QStringLiteral("noteEditor"));
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setPlaceholderText(notePrompt);
    m_note->document()->setDocumentMargin(12);
    // textChanged fires for setPlainText() too, unlike the textEdited signal of the line edits.
    // The comparison drops such echoes, and only text that differs from the state's note is passed
    // on.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (m_note->toPlainText() != m_state.note())
            m_state.setNote(m_note->toPlainText());
    });
    column->addWidget(FormFields::labelled(QStringLiteral("NOTES"), m_note));
    m_links = new LinkChips;
    column->addWidget(m_links);
    m_files = new AttachmentChips;
    connect(m_files, &AttachmentChips::added, &m_state, &TaskModalState::addFiles);
    connect(m_files, &AttachmentChips::removed, &m_state, &TaskModalState::removeFile);
    column->addWidget(FormFields::labelled(QStringLiteral("FILES"), m_files));

    // Both functions use the controls without null checks, so they run only once the whole form is
    // built.
    applyLook();
    showState();
}

QList<Project*> TaskForm::pickerProjects() const
{
    return TaskModalState::unfinishedProjects(m_context);
}

// Each action holds a plain pointer to its project, so the menu is meant for use right after it is
// made and not for keeping. The parent passed in owns it.
QMenu* TaskForm::makePickerMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (Project* project : pickerProjects())
        menu->addAction(project->name(), &m_state, [this, project] { m_state.setChosen(project); });
    return menu;
}

void TaskForm::setOpenLink(std::function<void(const QUrl&)> open)
{
    m_links->setOpenUrl(std::move(open));
}

void TaskForm::focusTitle()
{
    m_title->setFocus(Qt::OtherFocusReason);
}

// Brings every control in line with the state and can be called repeatedly. A new task may have no
// task object and no chosen project yet, so both are tested before they are read.
void TaskForm::showState()
{
    const bool editing = m_state.mode() == TaskModalState::Mode::edit;
    const ProjectTask* task = m_state.task();
    const bool hasProjects = !pickerProjects().isEmpty();
    // The row is left out only for a new task whose project is already given by the mode.
    m_projectRow->setVisible(editing || !m_state.modeProject());
    // The two conditions are exact opposites, so either the picker or the line about missing
    // projects is shown. An edited task keeps its picker even when no unfinished project is left.
    m_picker->setVisible(editing || hasProjects);
    m_noProject->setVisible(!editing && !hasProjects);
    // The cast holds because the constructor stores a ProjectPicker here, and it is needed to
    // reach the show() that takes a project.
    static_cast<ProjectPicker*>(m_picker)->show(m_state.chosen());

    m_title->setPlaceholderText(editing ? QStringLiteral("Task") : QStringLiteral("What needs doing?"));
    // setText() would move the cursor to the end, so an unchanged title is left alone while the
    // user types in the middle of it.
    if (m_title->text() != m_state.title())
        m_title->setText(m_state.title());
    const QList<TaskColumn> columns = TaskLabels::boardColumns();
    // A column without a chip, such as backlog, selects none, so the form does not claim a column
    // the task is not in.
    m_columns->setSelected(columns.contains(m_state.column()) ? std::optional(columns.indexOf(m_state.column()))
                                                              : std::nullopt);
    m_priorities->setSelected(TaskLabels::priorities().indexOf(m_state.priority()));
    if (m_due->due() != m_state.due())
        m_due->setDue(m_state.due());
    const QList<NextKind> kinds = TaskLabels::pickedKinds();
    m_kinds->setSelected(kinds.contains(m_state.nextKind()) ? std::optional(kinds.indexOf(m_state.nextKind()))
                                                            : std::nullopt);
    // Three outcomes: no repeat selects chip 0; a listed interval selects its position plus one,
    // so 14 days, third in repeats(), gives chip 3; an unlisted one such as 10 days leaves the
    // value empty and no chip selected.
    std::optional<qsizetype> repeat;
    if (const auto days = m_state.repeatsEvery()) {
        const QList<TaskLabels::Repeat> repeats = TaskLabels::repeats();
        const auto found = std::ranges::find(repeats, *days, &TaskLabels::Repeat::days);
        if (found != repeats.end())
            repeat = 1 + (found - repeats.begin());
    } else {
        repeat = 0;
    }
    m_repeats->setSelected(repeat);

    // A task that already has a branch name shows that name in the started row instead of the
    // branch editor. The flag also guards the dereference of branchName() further down.
    const bool started = task && task->branchName();
    m_branchEditor->setVisible(m_state.showsBranchRow() && !started);
    {
        // toggled fires for setChecked() as well, so without the blocker a refresh would call
        // setMakesBranch() as if the user had clicked. The braces end the blocking right after
        // this one call.
        const QSignalBlocker quiet(m_makesBranch);
        m_makesBranch->setChecked(m_state.makesBranch());
    }
    m_branchDetails->setVisible(m_state.makesBranch());
    // The selected prefix is worked out from the branch name at each refresh, so the form has no
    // separate prefix that could disagree with the text.
    m_prefixes->setSelected(allCases<BranchPrefix>().indexOf(TaskModalState::foundPrefix(m_state.branch())));
    if (m_branch->text() != m_state.branch())
        m_branch->setText(m_state.branch());
    // Without a project, a remote or a cached branch name, the line falls back to general wording
    // rather than an empty name.
    const RemoteSource* remote = m_state.chosen() ? m_state.chosen()->remote() : nullptr;
    const QString base = remote && !remote->cachedDefaultBranch().isEmpty() ? remote->cachedDefaultBranch()
                                                                            : QStringLiteral("the default branch");
    m_base->setText(QStringLiteral("Starts from %1. Tavrin cannot check it out; that is still yours to do.").arg(base));
    m_startedRow->setVisible(editing && started);
    const QString startedName = started ? *task->branchName() : QString();
    m_startedName->setText(startedName);
    if (auto* open = m_startedRow->findChild<QuietButton*>(QStringLiteral("formOpenInCode")))
        open->setToolTip(QStringLiteral("The checkout on %1, in the Code tab").arg(startedName));

    // setPlainText() resets the cursor and the undo history, so it runs only when the state holds
    // a different note.
    if (m_note->toPlainText() != m_state.note())
        m_note->setPlainText(m_state.note());
    // The link chips are derived from the state's note, not stored, so they need rebuilding
    // whenever the note changes.
    m_links->setUrls(LinkText::links(m_state.note()));
    m_files->setFiles(m_state.files());
}

bool TaskForm::event(QEvent* event)
{
    // The look is applied before the base class gets the event, which is passed on in either case.
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return KitWidget::event(event);
}

void TaskForm::applyLook()
{
    const Look current = look();
    const Palette& palette = current.palette;
    m_title->setFont(styled(formTitleStyle).font());
    FormFields::colour(m_title, palette.ink, palette.dim);
    m_branch->setFont(styled(formBranchStyle).font());
    FormFields::colour(m_branch, palette.accent, palette.dim);
    m_makesBranch->setFont(styled(formPickerStyle).font());
    FormFields::colour(m_makesBranch, palette.ink2, palette.dim);
    m_note->setFont(styled(formNoteStyle).font());
    FormFields::colour(m_note, palette.ink2, palette.dim);
    // The palette is read back after FormFields::colour() and only its base is replaced, so the
    // colours set just before survive.
    QPalette ground = m_note->palette();
    ground.setColor(QPalette::Base, palette.card);
    m_note->setPalette(ground);
    // A text scale of 1.2 gives 170 * 1.2 = 204 pixels.
    m_note->setFixedHeight(int(std::round(noteHeight * current.textScale)));
}

#include "moc_task_form.cpp"
