#pragma once

#include "project/new_change_flow.h"
#include "project/new_change_state.h"
#include "ui/modal_shell.h"

#include <QUuid>

class AccentButton;
class ModelContext;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class StyledLabel;

// The modal that opens a pull or merge request for a project from a branch:
// the heading and lead line, then, by the state of the branch list, a note or
// the form (FROM and INTO pickers, title, description, draft toggle), and a
// footer with the hint or the last problem, Cancel and the open button.
class NewChangeModal : public ModalShell {
    Q_OBJECT
public:
    NewChangeModal(AppState& appState, ModelContext& context, QUuid projectID,
                   std::optional<BranchModals::LocalBranch> local, NewChangeFlow::Services services,
                   QWidget* parent = nullptr);

    NewChangeState& state() { return *m_state; }
    // Closes the modal: both window fields that show it are cleared.
    void dismissModal();

    QString noteText() const;
    QString footerText() const;
    AccentButton* openButton() const { return m_open; }

protected:
    bool event(QEvent* event) override;

private:
    void showState();
    // Which end of the change a list's branch becomes.
    enum class End { head, base };
    void fillBranchList(QVBoxLayout* list, const QList<BranchSummary>& branches, const QString& selected, End end);

    AppState& m_appState;
    // Shared with an open under way, which outlives the modal.
    std::shared_ptr<NewChangeState> m_state;
    NewChangeFlow* m_flow;
    StyledLabel* m_note = nullptr;
    QWidget* m_form = nullptr;
    StyledLabel* m_uncommitted = nullptr;
    QVBoxLayout* m_fromList = nullptr;
    QWidget* m_fromScroll = nullptr;
    QWidget* m_intoChip = nullptr;
    QVBoxLayout* m_intoList = nullptr;
    QWidget* m_intoScroll = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QCheckBox* m_draft = nullptr;
    StyledLabel* m_footer = nullptr;
    AccentButton* m_open = nullptr;
};
