#pragma once

#include "code/workspace/branch_work.h"
#include "code/workspace/coding_agent.h"
#include "ui/strip_frame.h"

#include <optional>

class CodeWorkspace;
class QuietButton;
class StyledLabel;

// The offer to remove the worktree of a branch that was merged: "Delete"
// removes it through the workspace, "Keep" withdraws the offer.
class CleanupOffer : public StripFrame {
    Q_OBJECT
public:
    explicit CleanupOffer(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // Shows the workspace's offer, with the agent at work in its worktree.
    void refresh();
    QString message() const;

    // The offer's words; `working` is the agent still at work in the worktree.
    static QString message(const BranchWork::Cleanup& cleanup, const std::optional<AgentAtWork>& working);

protected:
    bool event(QEvent* event) override;

private:
    CodeWorkspace& m_workspace;
    StyledLabel* m_message;
    QuietButton* m_remove;
};
