/*
 * Routes a task or a draft to the checkout's chat or to its terminal agent, with usesChat making
 * the choice for both. After a task is sent, a chain of timed looks waits for a sign that it was
 * taken and then calls `taken`. The start time is noted before the prompt goes out, so that only
 * signs from after it count. The callback sits in a shared pointer because it passes from look to
 * look.
 */
#include "agents/handed_agent.h"

#include "agents/claude_history.h"
#include "agents/claude_sessions.h"
#include "agents/headless_sessions.h"
#include "platform/background_work.h"
#include "platform/log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Looks every 0.3 seconds until the agent took the task or the deadline
// passed, then calls `taken`. Held by the registry: a registry that goes
// drops the wait.
void awaitPickUp(ClaudeSessions& sessions, const QString& folder, CodingAgent agent, const QDateTime& started,
                 const QDeadlineTimer& deadline, const std::shared_ptr<std::function<void()>>& taken)
{
    // The state is read anew at each look. A session that is gone or no longer running ends the
    // wait just as the deadline does, so `taken` does not tell whether the agent accepted the
    // task.
    const std::optional<ClaudeSession::State> state = sessions.state(folder);
    if (deadline.hasExpired() || !state || !state->isRunning()) {
        (*taken)();
        return;
    }
    const auto lookAgain = [&sessions, folder, agent, started, deadline, taken] {
        // `sessions` is the timer's context object: Qt drops the call when it is destroyed, so the
        // captured reference is not used after that.
        QTimer::singleShot(300ms, &sessions, [&sessions, folder, agent, started, deadline, taken] {
            awaitPickUp(sessions, folder, agent, started, deadline, taken);
        });
    };
    // For other agents no saved conversation is looked for; their wait ends when the program stops
    // or the deadline passes.
    if (agent != CodingAgent::claude) {
        lookAgain();
        return;
    }
    // The search runs in the background to keep the interface thread free. The next look is set up
    // only from its answer, so a slow search is not overtaken by another one.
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

// Looks every 0.2 seconds until the checkout's chat session was heard from
// since `started` or the deadline passed, then calls `taken`.
void awaitChat(HeadlessSessions& chats, const QString& folder, const QDateTime& started, const QDeadlineTimer& deadline,
               const std::shared_ptr<std::function<void()>>& taken)
{
    // The session is looked up again each time instead of being kept, since it may be dropped
    // between two looks. Output heard before `started` does not count: a session last heard at
    // 10:00:05 ends the wait for a start at 10:00:04, but not for one at 10:00:06.
    const HeadlessSession* session = chats.session(folder);
    if (deadline.hasExpired() || (session && session->lastHeard && *session->lastHeard >= started)) {
        (*taken)();
        return;
    }
    QTimer::singleShot(200ms, &chats, [&chats, folder, started, deadline, taken] {
        awaitChat(chats, folder, started, deadline, taken);
    });
}

// Ends a running terminal agent first, then hands the prompt to the chat. Every way out of
// `handOver` leads to `taken`: chats that are gone, a chat that fails to start, or the wait.
void startInChat(ClaudeSessions& sessions, const HandedAgent::Chat& chat, const TaskHandover::AgentStart& start,
                 std::function<void()> taken)
{
    qCInfo(lcHandoff, "Starting the task in the chat in %s", qPrintable(start.folder));
    auto done = std::make_shared<std::function<void()>>(std::move(taken));
    // Stopping the terminal agent may finish later, and the chats may be destroyed by then; the
    // QPointer turns null in that case, where a plain pointer would dangle.
    QPointer<HeadlessSessions> chats(chat.sessions);
    const auto handOver = [chats, chat, start, done] {
        if (!chats) {
            (*done)();
            return;
        }
        const QDateTime started = QDateTime::currentDateTimeUtc();
        if (auto handed = chats->handOff(start.prompt, start.folder); !handed) {
            qCCritical(lcHandoff, "The chat didn't start: %s", qPrintable(handed.error().message));
            // `failed` may be empty, and calling an empty std::function throws. It comes before
            // `done`, so the reason is known when the wait ends.
            if (chat.failed)
                chat.failed(handed.error().message);
            (*done)();
            return;
        }
        awaitChat(*chats, start.folder, started, QDeadlineTimer(30s), done);
    };
    // The terminal agent's conversation could not be named: it makes way.
    if (sessions.isRunning(start.folder))
        sessions.stop(start.folder, handOver);
    else
        handOver();
}

} // namespace

namespace HandedAgent {

bool usesChat(const ClaudeSessions& sessions, const Chat& chat, const TaskHandover::AgentStart& start)
{
    if (!chat.sessions || (!start.inChat && !chat.preferred))
        return false;
    // The agent of an existing session outweighs the one asked for: with a Codex session in the
    // folder, a start that names Claude Code still goes to the terminal.
    const ClaudeSession* session = sessions.session(start.folder);
    if ((session ? session->agent() : start.agent) != CodingAgent::claude)
        return false;
    // A running terminal agent keeps the task if its conversation can be named; otherwise the chat
    // takes over, and startInChat stops that agent.
    return !sessions.isRunning(start.folder) || !chat.sessions->terminalConversation(start.folder);
}

void giveDraft(ClaudeSessions& sessions, const Chat& chat, const QString& folder, CodingAgent agent,
               const QString& draft)
{
    if (usesChat(sessions, chat, {.folder = folder, .agent = agent})) {
        chat.sessions->drafts().hand(folder, draft);
        return;
    }
    sessions.giveDraft(folder, agent, draft);
}

void start(ClaudeSessions& sessions, const Chat& chat, const TaskHandover::AgentStart& start,
           std::function<void()> taken)
{
    if (usesChat(sessions, chat, start)) {
        startInChat(sessions, chat, start, std::move(taken));
        return;
    }
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const QString& folder = start.folder;
    ClaudeSession* session = sessions.session(folder);
    // A running agent gets the prompt typed in, whatever agent `start` names. A session that is
    // not running is started again on the prompt, and a folder without one gets a new session.
    if (session && sessions.isRunning(folder)) {
        qCInfo(lcHandoff, "Sending the task to the agent already running in %s", qPrintable(folder));
        session->typePrompt(start.prompt);
    } else if (session) {
        qCInfo(lcHandoff, "Starting the agent again in %s, on the task", qPrintable(folder));
        session = sessions.start(folder, start.agent, std::nullopt, start.prompt);
    } else {
        qCInfo(lcHandoff, "Starting the agent in %s, on the task", qPrintable(folder));
        session = sessions.ensureSession(folder, start.agent, start.prompt);
    }
    // Asked of the session, not of `start`, because a session already running may belong to the
    // other agent, and the deadline and the kind of look depend on it.
    const CodingAgent agent = session->agent();
    const QDeadlineTimer deadline(agent == CodingAgent::claude ? 30s : 3s);
    awaitPickUp(sessions, folder, agent, started, deadline, std::make_shared<std::function<void()>>(std::move(taken)));
}

} // namespace HandedAgent
