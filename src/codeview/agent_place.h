#pragma once

#include "agents/claude_session_view.h"
#include "ui/kit_widget.h"

#include <QPointer>
#include <QString>

#include <optional>

class ClaudeSessions;
class CodeWorkspace;
class StyledLabel;

// The code view's agent pane while agents run in terminals only: the
// session of the checkout the pane follows, or a line saying that none
// works there.
class AgentPlace : public KitWidget {
    Q_OBJECT

public:
    AgentPlace(CodeWorkspace& workspace, ClaudeSessions& sessions, QWidget* parent = nullptr);

    // The session shown; none while no agent works in the checkout.
    ClaudeSessionView* sessionView() const { return m_view; }
    // The line shown in the session's place while there is none.
    QString emptyText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    CodeWorkspace& m_workspace;
    ClaudeSessions& m_sessions;
    StyledLabel* m_empty;
    QPointer<ClaudeSessionView> m_view;
    // The checkout whose session `m_view` shows.
    std::optional<QString> m_shown;
};
