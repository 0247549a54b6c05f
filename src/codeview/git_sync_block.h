#pragma once

#include "git/git_state.h"
#include "ui/kit_widget.h"

#include <optional>

class QuietButton;
class StyledLabel;

// The top of the git panel: the branch, how far it is from its upstream and
// the git command running, over a wrapping row of buttons that pull, push or
// publish the branch, merge the default branch into it, and fetch. The whole
// row is disabled while a command runs.
class GitSyncBlock : public KitWidget {
    Q_OBJECT

public:
    // Whether the command running can be stopped, so Stop shows.
    enum class Stoppable { no, yes };

    explicit GitSyncBlock(QWidget* parent = nullptr);

    void showState(const GitState& state, const std::optional<QString>& defaultBranch,
                   const std::optional<QString>& busy, Stoppable stoppable);

    StyledLabel& branchLabel() { return *m_branch; }
    StyledLabel& distanceLabel() { return *m_distance; }
    StyledLabel& busyLabel() { return *m_busy; }
    QuietButton& pullButton() { return *m_pull; }
    QuietButton& pushButton() { return *m_push; }
    QuietButton& publishButton() { return *m_publish; }
    QuietButton& updateButton() { return *m_update; }
    QuietButton& fetchButton() { return *m_fetch; }
    QuietButton& stopButton() { return *m_stop; }

Q_SIGNALS:
    void pullClicked();
    void pushClicked();
    void publishClicked();
    void updateClicked();
    void fetchClicked();
    void stopClicked();

protected:
    bool event(QEvent* event) override;

private:
    void restyle();

    StyledLabel* m_glyph;
    StyledLabel* m_branch;
    StyledLabel* m_distance;
    StyledLabel* m_busy;
    QWidget* m_buttons;
    QuietButton* m_pull;
    QuietButton* m_push;
    QuietButton* m_publish;
    QuietButton* m_update;
    QuietButton* m_fetch;
    QuietButton* m_stop;
};
