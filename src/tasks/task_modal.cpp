/*
 * Lays out the task modal and keeps its widgets in step with a TaskModalState, which holds the
 * values and does the work. Footer buttons and file chips call straight into that state; it
 * answers with changed(), and showState() then sets visibility, labels and title again from
 * scratch. Data thus flows one way, and a handler here need not touch other widgets. The read-only
 * view is built when a task is first shown outside editing, while the form exists from the start.
 * Dropped files, and files that turn up on disk later, go through the same state and come back by
 * the same signal.
 */
#include "tasks/task_modal.h"

#include "app/app_state.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_column.h"
#include "platform/calendar.h"
#include "platform/date_template_formatter.h"
#include "platform/folder_watcher.h"
#include "screenkit/board_text.h"
#include "screenkit/link_routing.h"
#include "tasks/attachment_chips.h"
#include "tasks/task_form.h"
#include "tasks/task_modal_state.h"
#include "tasks/task_view.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

using Rel = GSFont::TextStyle;
const GSFont footerProblemStyle = GSFontStyles::sansStyle(11, Rel::caption);
const GSFont footerQuietStyle = GSFontStyles::sansStyle(11.5, Rel::caption);
const GSFont footerButtonStyle = GSFontStyles::semiStyle(12, Rel::caption);

// Local paths among the dragged URLs. Web links are left out, so a drag of links alone gives an
// empty list, which dragEnterEvent() takes as nothing to attach.
QStringList droppedFiles(const QMimeData& mime)
{
    QStringList paths;
    for (const QUrl& url : mime.urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

// "Tue 14": each word capitalized.
QString dayTitle(const QDateTime& day)
{
    const Calendar calendar = Calendar::current();
    const QString text =
        DateTemplateFormatter::localized(QStringLiteral("EEEd"), calendar.localeName(), calendar.timeZoneId())
            .format(day)
            .toUpper();
    // Works on the upper-cased text word by word: "TUE 14" splits into "TUE" and "14", becoming
    // "Tue" and "14". Digits have no case, so the day number passes through unchanged.
    QStringList words = text.split(u' ');
    for (QString& word : words)
        word = word.left(1) + word.mid(1).toLower();
    return words.join(u' ');
}

} // namespace

TaskModal::TaskModal(AppState& state, ModelContext& context, QUndoStack* undoStack, const TaskBranchStart& branchStart,
                     Project* project, QWidget* parent)
    : TaskModal(state, context, std::make_unique<TaskModalState>(state, context, undoStack, branchStart, project),
                parent)
{}

TaskModal::TaskModal(AppState& state, ModelContext& context, QUndoStack* undoStack, const TaskBranchStart& branchStart,
                     ProjectTask& task, Project& project, QWidget* parent)
    : TaskModal(state, context, std::make_unique<TaskModalState>(state, context, undoStack, branchStart, task, project),
                parent)
{}

// Both public constructors end here with a state object that has no QObject parent, so m_modal is
// its sole owner.
TaskModal::TaskModal(AppState& state, ModelContext& context, std::unique_ptr<TaskModalState> modal, QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_modal(std::move(modal))
{
    setObjectName(QStringLiteral("taskModal"));
    setAcceptDrops(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // The footer is never added to m_layout: whoever hosts the modal places it through
    // footerBar().
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("taskModalFooter"));
    auto* row = new QHBoxLayout(m_footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_delete = new QuietButton(QStringLiteral("Delete task"), footerQuietStyle, look().palette.danger, m_footer);
    m_delete->setObjectName(QStringLiteral("deleteTask"));
    connect(m_delete, &KitButton::clicked, m_modal.get(), &TaskModalState::deleteTask);
    row->addWidget(m_delete);
    m_hand = new QuietButton(QStringLiteral("Hand to Agent"), footerQuietStyle, std::nullopt, m_footer);
    m_hand->setObjectName(QStringLiteral("handToAgent"));
    m_hand->setToolTip(QStringLiteral(
        "Make the branch's worktree and start an agent there on the task. Its work comes back as a pull request."));
    connect(m_hand, &KitButton::clicked, m_modal.get(), &TaskModalState::handToAgent);
    row->addWidget(m_hand);
    m_problem = new BoardText(QString(), footerProblemStyle, &Palette::ink, m_footer);
    m_problem->setObjectName(QStringLiteral("taskProblem"));
    // The same red in both themes, as a failure reads the same everywhere.
    m_problem->setColour(themeRed(Theme::dark));
    // Stretch 3 here against 1 for the spacer gives a shown problem up to three quarters of the
    // spare width. With the problem hidden the spacer takes all of it and keeps the buttons after
    // it at the right edge.
    row->addWidget(m_problem, 3, Qt::AlignVCenter);
    row->addStretch(1);
    m_cancel = new QuietButton(QStringLiteral("Cancel"), footerButtonStyle, std::nullopt, m_footer);
    m_cancel->setObjectName(QStringLiteral("cancelTask"));
    connect(m_cancel, &KitButton::clicked, m_modal.get(), &TaskModalState::cancel);
    row->addWidget(m_cancel);
    m_save = new AccentButton(QString(), footerButtonStyle, 16, 8, 6, m_footer);
    m_save->setObjectName(QStringLiteral("saveTask"));
    connect(m_save, &KitButton::clicked, m_modal.get(), &TaskModalState::save);
    row->addWidget(m_save);
    m_edit = new AccentButton(QStringLiteral("Edit"), footerButtonStyle, 16, 8, 6, m_footer);
    m_edit->setObjectName(QStringLiteral("editTask"));
    m_edit->setToolTip(QStringLiteral("Edit the task (Ctrl+E)"));
    connect(m_edit, &KitButton::clicked, m_modal.get(), &TaskModalState::startEditing);
    row->addWidget(m_edit);
    // Unlike the Edit button, the shortcut stays active while the form is open, hence the check
    // for editing.
    auto* editKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    connect(editKey, &QShortcut::activated, m_modal.get(), [this] {
        if (!m_modal->isEditing())
            m_modal->startEditing();
    });

    m_form = new TaskForm(*m_modal, m_context, this);
    m_form->setOpenLink([opener = LinkRouting::opener(m_state)](const QUrl& url) { opener.open(url); });
    m_layout->addWidget(m_form);
    // Connected only now because showState() uses the footer widgets and m_form without null
    // checks, and load() already emits changed().
    connect(m_modal.get(), &TaskModalState::changed, this, &TaskModal::showState);
    m_modal->load();
    showState();
    if (m_modal->isEditing())
        m_form->focusTitle();
}

// Defined here, where TaskModalState is a complete type, as the unique_ptr needs to delete it.
// m_modal goes before the QWidget base deletes the child widgets, so their destructors must not
// use the state.
TaskModal::~TaskModal() = default;

QString TaskModal::title() const
{
    return m_title;
}

void TaskModal::dismiss()
{
    m_modal->close();
}

// Runs on every changed(), so each step must bear repeating: the view is made once, focus moves
// only on the switch into editing, and titleChanged() goes out only for a new text.
void TaskModal::showState()
{
    const bool editing = m_modal->isEditing();
    ProjectTask* task = m_modal->task();
    if (!editing && task && !m_view) {
        m_view = new TaskView(m_state, *task, *m_modal->modeProject(), this);
        connect(m_view->attachmentChips(), &AttachmentChips::added, m_modal.get(), &TaskModalState::addFiles);
        connect(m_view->attachmentChips(), &AttachmentChips::removed, m_modal.get(), &TaskModalState::removeFile);
        // Index 0 puts the view above the form, which has been in the layout since construction.
        m_layout->insertWidget(0, m_view);
    }
    if (m_view) {
        m_view->setVisible(!editing);
        // A hidden view is left as it is while editing; the first pass after editing ends brings
        // it up to date.
        if (!editing) {
            m_view->refresh(QDateTime::currentDateTimeUtc());
            m_view->attachmentChips()->setFiles(m_modal->files());
        }
    }
    m_form->setVisible(editing);
    m_form->showState();
    // Without m_wasEditing each keystroke, which also ends up here, would pull the focus back to
    // the title field.
    if (editing && !m_wasEditing)
        m_form->focusTitle();
    m_wasEditing = editing;

    // Follows from the state having a task, not from how the modal was opened. A new task that was
    // saved while the modal stayed open therefore gets Delete task, and its button reads Save
    // instead of Add.
    const bool existing = m_modal->mode() == TaskModalState::Mode::edit;
    const Project* project = m_modal->modeProject();
    m_delete->setVisible(editing && existing);
    m_hand->setVisible(!editing && project && project->remote() && task && task->column() != TaskColumn::done);
    m_problem->setText(m_modal->problem().value_or(QString()));
    m_problem->setVisible(m_modal->problem().has_value());
    m_cancel->setVisible(editing);
    m_save->setVisible(editing);
    m_save->setTitle(m_modal->isSaving() ? QStringLiteral("Starting the branch…")
                     : existing          ? QStringLiteral("Save")
                                         : QStringLiteral("Add"));
    m_save->setEnabled(m_modal->canSave());
    m_edit->setVisible(!editing);

    // The chosen project's name wins over the day; the day shows only while no project is chosen.
    QString title = QStringLiteral("New task");
    if (const Project* chosen = m_modal->chosen())
        title = chosen->name();
    else if (const auto day = m_state.modals().creatingForDay())
        title = QStringLiteral("New task for ") + dayTitle(*day);
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged(title);
    }
    watchArrivals();
    updateGeometry();
}

void TaskModal::watchArrivals()
{
    // Files of the task still coming (from the account, another computer) are
    // waited for on disk, and only while there are such files.
    const QList<TaskAttachments::File> files = m_modal->files();
    const bool waiting = std::ranges::any_of(files, [](const TaskAttachments::File& f) { return !f.isHere; });
    if (waiting && !m_arrivals)
        m_arrivals = new FolderWatcher(
            {TaskAttachments::root()}, [this] { m_modal->refreshAttachments(); }, this);
    else if (!waiting && m_arrivals) {
        // deleteLater() rather than delete, because this can run inside the watcher's own
        // callback: refreshAttachments() emits changed(), which leads back here. Clearing the
        // pointer at once makes watchesArrivals() right before the object is gone.
        m_arrivals->deleteLater();
        m_arrivals = nullptr;
    }
}

void TaskModal::setDropping(bool dropping)
{
    if (dropping == m_dropping)
        return;
    m_dropping = dropping;
    update();
}

void TaskModal::paintEvent(QPaintEvent*)
{
    if (!m_dropping)
        return;
    QColor tint = look().palette.accent;
    tint.setAlphaF(0.06);
    QPainter(this).fillRect(rect(), tint);
}

void TaskModal::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event left unaccepted means no drop follows, so dropEvent() can count on at least
    // one local file.
    if (droppedFiles(*event->mimeData()).isEmpty())
        return;
    setDropping(true);
    event->acceptProposedAction();
}

void TaskModal::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropping(false);
}

void TaskModal::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the tint has to be taken off here too.
    setDropping(false);
    event->acceptProposedAction();
    m_modal->addFiles(droppedFiles(*event->mimeData()));
}

#include "moc_task_modal.cpp"
