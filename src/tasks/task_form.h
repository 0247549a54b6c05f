#pragma once

#include "ui/kit_widget.h"

#include <QUrl>

#include <functional>

class AttachmentChips;
class BoardText;
class ChoiceChips;
class DueControl;
class LinkChips;
class ModelContext;
class Project;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QuietButton;
class TaskModalState;

// The task modal's form, for a new task or an edited one: project, title,
// column, priority, due date, kind, repeat, the branch to start, notes with
// their links, and files. It writes only the modal's state; the state saves.
// Rows follow the state at once.
class TaskForm : public KitWidget {
    Q_OBJECT
public:
    TaskForm(TaskModalState& state, ModelContext& context, QWidget* parent = nullptr);

    // How the links of the task's note open.
    void setOpenLink(std::function<void(const QUrl&)> open);

    // Shows the state: values, which rows show, the chips selected.
    void showState();
    void focusTitle();

    QLineEdit* titleField() const { return m_title; }
    QWidget* projectPicker() const { return m_picker; }
    QWidget* projectRow() const { return m_projectRow; }
    BoardText* noProjectText() const { return m_noProject; }
    ChoiceChips* columnChips() const { return m_columns; }
    ChoiceChips* priorityChips() const { return m_priorities; }
    ChoiceChips* kindChips() const { return m_kinds; }
    ChoiceChips* repeatChips() const { return m_repeats; }
    DueControl* dueControl() const { return m_due; }
    QWidget* branchEditor() const { return m_branchEditor; }
    QCheckBox* makesBranchBox() const { return m_makesBranch; }
    ChoiceChips* prefixChips() const { return m_prefixes; }
    QLineEdit* branchField() const { return m_branch; }
    BoardText* baseLine() const { return m_base; }
    QPlainTextEdit* noteEditor() const { return m_note; }
    AttachmentChips* attachmentChips() const { return m_files; }
    // The projects the picker offers: live, unfinished, in the file manager's
    // order of names.
    QList<Project*> pickerProjects() const;
    // The picker's menu as it would open now.
    QMenu* makePickerMenu(QWidget* parent);

protected:
    bool event(QEvent* event) override;

private:
    void applyLook();

    TaskModalState& m_state;
    ModelContext& m_context;
    QWidget* m_projectRow = nullptr;
    QWidget* m_picker = nullptr;
    BoardText* m_noProject = nullptr;
    QLineEdit* m_title = nullptr;
    ChoiceChips* m_columns = nullptr;
    ChoiceChips* m_priorities = nullptr;
    DueControl* m_due = nullptr;
    ChoiceChips* m_kinds = nullptr;
    ChoiceChips* m_repeats = nullptr;
    QWidget* m_branchEditor = nullptr;
    QCheckBox* m_makesBranch = nullptr;
    QWidget* m_branchDetails = nullptr;
    ChoiceChips* m_prefixes = nullptr;
    QLineEdit* m_branch = nullptr;
    BoardText* m_base = nullptr;
    QWidget* m_startedRow = nullptr;
    BoardText* m_startedName = nullptr;
    QPlainTextEdit* m_note = nullptr;
    LinkChips* m_links = nullptr;
    AttachmentChips* m_files = nullptr;
};
