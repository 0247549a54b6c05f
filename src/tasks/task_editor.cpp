/*
 * Builds and runs a small card that edits one task in place. Construction wires the controls,
 * applies the look and then loads the task, so the card is filled in as soon as it exists. The
 * title and due date wait in their own controls and the priority in m_priority; nothing reaches
 * the task until save() reads all three. save(), cancel() and remove() each finish by clearing the
 * editing ID in the shared modal state.
 */
#include "tasks/task_editor.h"

#include "app/app_state.h"
#include "model/bench_save.h"
#include "model/project_task.h"
#include "model/task_deletion.h"
#include "tasks/choice_chips.h"
#include "tasks/due_control.h"
#include "tasks/task_labels.h"
#include "ui/accent_button.h"
#include "ui/flow_row.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Rel = GSFont::TextStyle;
const GSFont editorTitleStyle = GSFontStyles::sansStyle(12.5, Rel::callout, 1.4);
const GSFont editorSaveStyle = GSFontStyles::semiStyle(11, Rel::caption);
const GSFont editorButtonStyle = GSFontStyles::sansStyle(11, Rel::caption);
constexpr double editorRadius = 7;

} // namespace

// The ID is copied beside the task reference, so taskID() never has to read the task, which
// remove() hands over for deletion.
TaskEditor::TaskEditor(AppState& state, ModelContext& context, QUndoStack* undoStack, ProjectTask& task,
                       QWidget* parent)
    : KitWidget(parent), m_state(state), m_context(context), m_undoStack(undoStack), m_task(task), m_taskID(task.id())
{
    setObjectName(QStringLiteral("taskEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 9, 10, 9);
    column->setSpacing(8);

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    m_title->setFrame(false);
    m_title->setPlaceholderText(QStringLiteral("Task"));
    // textChanged fires for typing and for setText alike, so the Save button follows the title
    // whichever way it changes.
    connect(m_title, &QLineEdit::textChanged, this, &TaskEditor::showState);
    connect(m_title, &QLineEdit::returnPressed, this, &TaskEditor::save);
    column->addWidget(m_title);

    // The due control moves under the chips when the column is too narrow for both.
    auto* choiceRow = new QWidget(this);
    auto* choices = new FlowRow(8, choiceRow);
    m_priorityChips = new ChoiceChips(TaskLabels::priorityChoices(), choiceRow);
    m_priorityChips->setObjectName(QStringLiteral("editorPriority"));
    // The index is a position in TaskLabels::priorities(), the list the chips were built from: 0
    // gives high and 2 gives low. Only m_priority changes here, and showState() then moves the
    // selection.
    connect(m_priorityChips, &ChoiceChips::chosen, this, [this](qsizetype index) {
        m_priority = TaskLabels::priorities().at(index);
        showState();
    });
    choices->addWidget(m_priorityChips);
    // No signal of this control is connected; save() asks it for the date when the date is needed.
    m_due = new DueControl(choiceRow);
    choices->addWidget(m_due);
    column->addWidget(choiceRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_save = new AccentButton(QStringLiteral("Save"), editorSaveStyle, 10, 4, 5, this);
    m_save->setObjectName(QStringLiteral("editorSave"));
    connect(m_save, &KitButton::clicked, this, &TaskEditor::save);
    buttons->addWidget(m_save);
    m_cancel = new QuietButton(QStringLiteral("Cancel"), editorButtonStyle, std::nullopt, this);
    m_cancel->setObjectName(QStringLiteral("editorCancel"));
    connect(m_cancel, &KitButton::clicked, this, &TaskEditor::cancel);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addSpacing(6);
    m_delete = new QuietButton(QStringLiteral("Delete"), editorButtonStyle, look().palette.danger, this);
    m_delete->setObjectName(QStringLiteral("editorDelete"));
    connect(m_delete, &KitButton::clicked, this, &TaskEditor::remove);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);

    // Both calls write to the controls directly, so they must stay after the creation of every
    // control.
    applyLook();
    load();
}

// Setting the title can already run showState() through textChanged, while m_priority still holds
// its earlier value. The explicit call, made once all three values are in place, selects the right
// chip and also covers a title that did not change and so sent no signal.
void TaskEditor::load()
{
    m_title->setText(m_task.title());
    m_priority = m_task.priority();
    m_due->setDue(m_task.due());
    showState();
    m_title->setFocus(Qt::OtherFocusReason);
}

void TaskEditor::showState()
{
    m_priorityChips->setSelected(TaskLabels::priorities().indexOf(m_priority));
    m_save->setEnabled(!m_title->text().trimmed().isEmpty());
}

// Return in the title field leads here even while the Save button is disabled, so the title is
// tested again. A blank one leaves the task untouched and still closes the editor.
void TaskEditor::save()
{
    const QString title = m_title->text().trimmed();
    if (!title.isEmpty()) {
        m_task.setTitle(title);
        m_task.setPriority(m_priority);
        m_task.setDue(m_due->due());
        (void)saveBench(m_context);
    }
    m_state.modals().setEditingTaskID(std::nullopt);
}

void TaskEditor::cancel()
{
    m_state.modals().setEditingTaskID(std::nullopt);
}

// The deletion needs m_task, so it comes first; after it only the modal state is touched.
void TaskEditor::remove()
{
    TaskDeletion::remove(m_task, m_context, m_undoStack);
    m_state.modals().setEditingTaskID(std::nullopt);
}

bool TaskEditor::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return KitWidget::event(event);
}

// QLineEdit leaves Escape unhandled, so the key climbs here from the title field too. Accepting it
// keeps it from travelling on to the parents.
void TaskEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    KitWidget::keyPressEvent(event);
}

void TaskEditor::applyLook()
{
    const Look current = look();
    m_title->setFont(styled(editorTitleStyle).font());
    QPalette colours = m_title->palette();
    colours.setColor(QPalette::Text, current.palette.ink);
    colours.setColor(QPalette::PlaceholderText, current.palette.dim);
    // A transparent base lets the rounded card from paintEvent() show through the title field.
    colours.setColor(QPalette::Base, Qt::transparent);
    m_title->setPalette(colours);
}

void TaskEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = look().palette;
    KitPainting::fillRounded(painter, rect(), editorRadius, palette.card);
    KitPainting::strokeRoundedInside(painter, rect(), editorRadius, palette.accent);
}

#include "moc_task_editor.cpp"
