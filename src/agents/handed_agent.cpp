#include "agents/handed_agent.h"

#include "agents/claude_history.h"
#include "agents/claude_sessions.h"
#include "platform/background_work.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcHandedAgent, "com.brindlecove.Tavrin.handoff")

namespace {

// Looks every 0.3 seconds until the agent took the task or the deadline
// passed, then calls `taken`. Held by the registry: a registry that goes
// drops the wait.
void awaitPickUp(ClaudeSessions& sessions, const QString& folder, CodingAgent agent, const QDateTime& started,
                 const QDeadlineTimer& deadline, const std::shared_ptr<std::function<void()>>& taken)
{
    const std::optional<ClaudeSession::State> state = sessions.state(folder);
    if (deadline.hasExpired() || !state || !state->isRunning()) {
        (*taken)();
        return;
    }
    const auto lookAgain = [&sessions, folder, agent, started, deadline, taken] {
        QTimer::singleShot(300ms, &sessions, [&sessions, folder, agent, started, deadline, taken] {
            awaitPickUp(sessions, folder, agent, started, deadline, taken);
        });
    };
    if (agent != CodingAgent::claude) {
        lookAgain();
        return;
    }
    runInBackground(
        &sessions,
        [folder, started] {
            return ClaudeHistory::latestConversation(folder, started, {}, QDir::homePath()).has_value();
        },
        [taken, lookAgain](bool begun) {
            if (begun)
                (*taken)();
            else
                lookAgain();
        });
}

} // namespace

namespace HandedAgent {

void start(ClaudeSessions& sessions, const CodeWorkspace::AgentStart& start, std::function<void()> taken)
{
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const QString& folder = start.folder;
    ClaudeSession* session = sessions.session(folder);
    if (session && sessions.isRunning(folder)) {
        qCInfo(lcHandedAgent, "Sending the task to the agent already running in %s", qPrintable(folder));
        session->typePrompt(start.prompt);
    } else if (session) {
        qCInfo(lcHandedAgent, "Starting the agent again in %s, on the task", qPrintable(folder));
        session = sessions.start(folder, start.agent, std::nullopt, start.prompt);
    } else {
        qCInfo(lcHandedAgent, "Starting the agent in %s, on the task", qPrintable(folder));
        session = sessions.ensureSession(folder, start.agent, start.prompt);
    }
    const CodingAgent agent = session->agent();
    const QDeadlineTimer deadline(agent == CodingAgent::claude ? 30s : 3s);
    awaitPickUp(sessions, folder, agent, started, deadline, std::make_shared<std::function<void()>>(std::move(taken)));
}

} // namespace HandedAgent
