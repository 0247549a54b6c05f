#pragma once

#include "ui/modal_shell.h"

#include <QList>

#include <functional>

class AccentButton;
class DeletableRow;
class DeletionList;
class QuietButton;
class QuietScroll;
class QVBoxLayout;
class StyledLabel;

// The delete-branch and delete-worktree dialogs (modals): the window's modal frame
// around a heading, the list's rows (or a note that nothing is left) and a
// footer with the status, Done and the delete button. Everything it shows
// comes from its list, which it owns; Done, Escape, the close control and the
// backdrop run `close`, also while a deletion runs.
class DeleteDialog : public ModalShell {
    Q_OBJECT

public:
    static constexpr double modalWidth = 480;

    DeleteDialog(const QString& title, DeletionList* list, std::function<void()> close, QWidget* parent = nullptr);

    DeletionList& list() const { return *m_list; }
    QList<DeletableRow*> rows() const { return m_rows; }
    StyledLabel* status() const { return m_status; }
    AccentButton* deleteButton() const { return m_delete; }
    QuietButton* doneButton() const { return m_done; }
    // The note shown instead of an empty list.
    QWidget* emptyNote() const { return m_empty; }

private:
    void showState();

    DeletionList* m_list;
    QuietScroll* m_scroll;
    QVBoxLayout* m_rowColumn;
    QList<DeletableRow*> m_rows;
    QWidget* m_empty;
    StyledLabel* m_status;
    QuietButton* m_done;
    AccentButton* m_delete;
};
