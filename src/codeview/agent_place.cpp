#include "codeview/agent_place.h"

#include "agents/claude_sessions.h"
#include "code/workspace/code_workspace.h"
#include "ui/styled_label.h"

#include <QPainter>
#include <QVBoxLayout>

AgentPlace::AgentPlace(CodeWorkspace& workspace, ClaudeSessions& sessions, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_sessions(sessions),
      m_empty(new StyledLabel(QStringLiteral("No agent works in this checkout. Hand a task to an agent from its card "
                                             "or its page."),
                              GSFont::small, StyledLabel::role(&Palette::dim)))
{
    setObjectName(QStringLiteral("agentPlace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWrapping(4);
    m_empty->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_empty, 1, Qt::AlignVCenter);

    connect(&m_workspace, &CodeWorkspace::agentsChanged, this, &AgentPlace::follow);
    connect(&m_workspace, &CodeWorkspace::repositoryChanged, this, &AgentPlace::follow);
    connect(&m_workspace, &CodeWorkspace::checkoutsChanged, this, &AgentPlace::follow);
    // A session that starts or goes in the followed checkout.
    connect(&m_sessions, &ClaudeSessions::changed, this, &AgentPlace::follow);
    follow();
}

QString AgentPlace::emptyText() const
{
    return m_view ? QString() : m_empty->text();
}

void AgentPlace::follow()
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    const std::optional<QString> shown =
        checkout && m_sessions.session(*checkout) ? std::optional(ClaudeSessions::key(*checkout)) : std::nullopt;
    if (shown == m_shown && (m_view || !shown))
        return;
    m_shown = shown;
    delete m_view.data();
    if (shown) {
        m_view = new ClaudeSessionView(m_sessions, *shown, this);
        layout()->addWidget(m_view);
    }
    m_empty->setVisible(!shown);
}

void AgentPlace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.col);
}
