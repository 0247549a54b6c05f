/*
 * Runs ClaudeSessions with a stub script as the agent, in a real login shell and terminal, and
 * checks starting, turns, notifications, resuming and stopping. What the agent was given comes
 * back through files the stub writes. What the agent reports goes the other way, through the state
 * file named in its environment, which the registry polls. A test that starts a session has to
 * install the stub first and then wait, because the shell and the stub run at their own pace.
 */
#include "agents/claude_sessions.h"
#include "code/workspace/agent_signal.h"
#include "stub_program.h"
#include "support/git_fixture.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <signal.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A registry of its own whose agent is a stub `claude`, started through the
// login shell of a throwaway home whose profile puts the stubs first on the
// search path. The stub records its arguments, folder and environment, then
// does what the test asks.
class ClaudeSessionsTest : public testing::Test {
protected:
    // The stub folder has to be in the environment and the profile in the home before a session
    // starts a shell, since both are read at that moment.
    ClaudeSessionsTest()
    {
        m_home.set("STUB_DIR", m_stubs.root());
        m_stubs.putFirstInLoginShell(m_home.root());
        QDir().mkpath(m_checkout);
    }

    // Ends agents that ignore polite signals, also when a test stops early. SIGKILL can't be
    // trapped.
    ~ClaudeSessionsTest() override
    {
        for (const int processId : m_stubborn)
            ::kill(processId, SIGKILL);
    }

    void agent(const QByteArray& behaviour) const { m_stubs.addAgent(u"claude"_s, behaviour); }
    QString recorded(const char* name) const { return m_stubs.recorded(QString::fromLatin1(name)); }

    // False while the agent runs and also when there is no session at all, so waiting on it can't
    // mistake a forgotten session for an ended one.
    bool exited() const
    {
        const auto state = m_sessions.state(m_checkout);
        return state && !state->isRunning();
    }

    // The order of these members matters. The checkout is a path inside the home, and as members
    // are destroyed in reverse, the sessions go before the stubs and the home they use.
    ScopedHome m_home;
    StubPrograms m_stubs;
    QString m_checkout = m_home.path(u"work/app-task"_s);
    // Short times, so that a turn is noticed within a few polls and an agent that won't stop holds
    // a test up for about a second.
    ClaudeSessions m_sessions{{.poll = 20ms, .stopPatience = 1s, .draftDelay = 200ms}};
    QList<int> m_stubborn;
};

TEST_F(ClaudeSessionsTest, TheAgentStartsInItsCheckoutWithItsPromptAndFiles)
{
    // A "finished" left over from an earlier run lies where the new agent will write. If the start
    // didn't remove it, the first poll would count a turn that never happened.
    const QString stale = AgentSignal::stateFilePath(m_checkout);
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("finished");
    file.close();
    // Set in the test's own process, as if the app had been started from within Claude Code. The
    // agent must not inherit it.
    qputenv("CLAUDE_CODE_ENTRYPOINT", "cli");
    // Stays alive without printing anything, so the session is still running at the last checks.
    agent("exec tail -f /dev/null\n");
    // Quotes, a line break and a backslash reach the program byte for byte.
    const QString prompt = u"Fix “it” in Bob's file:\n  cat 'a b' \\ $HOME"_s;
    m_sessions.ensureSession(m_checkout, CodingAgent::claude, prompt);
    // Taken back at once, or later tests in the same process would run with it.
    qunsetenv("CLAUDE_CODE_ENTRYPOINT");
    ASSERT_TRUE(waitUntil([&] { return !recorded("folder").isEmpty(); }));

    const QStringList arguments = StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s);
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_EQ(arguments.first(), prompt);
    EXPECT_TRUE(arguments.contains(u"--settings"_s));
    // Nothing has been set in commandsIn, and without a grant the agent has to ask before running
    // commands.
    EXPECT_FALSE(arguments.contains(u"--allowedTools"_s));
    EXPECT_EQ(recorded("folder").trimmed(), m_checkout);
    const QStringList environment = recorded("environment").split(u'\n');
    EXPECT_TRUE(environment.contains(u"TAVRIN_AGENT_STATE="_s + stale));
    EXPECT_TRUE(environment.contains(u"TAVRIN_ACTIVE_FILE="_s + AgentSignal::activeFilePath(m_checkout)));
    EXPECT_TRUE(environment.contains(u"TERM=xterm-256color"_s));
    EXPECT_FALSE(recorded("environment").contains(u"CLAUDE_CODE_ENTRYPOINT"_s));
    // The signal left from an earlier run is gone, so no turn is counted.
    EXPECT_FALSE(QFile::exists(stale));
    // Polls by hand, so that the count below is checked after a read and not merely before the
    // first one.
    m_sessions.poll(ClaudeSessions::Activity::active);
    EXPECT_EQ(m_sessions.signalCount(m_checkout), 0);
    EXPECT_TRUE(m_sessions.isRunning(m_checkout));
    EXPECT_EQ(m_sessions.runningSessions(), 1);
}

// The quit question asks about an agent only while it works or waits on the
// user: one idle after its turn, or started without a prompt, is left out
// until Return gives it something again.
TEST_F(ClaudeSessionsTest, OnlyAgentsAtWorkOrAskingAreBusy)
{
    agent("exec tail -f /dev/null\n");
    ClaudeSession* session = m_sessions.ensureSession(m_checkout, CodingAgent::claude, u"Glaze the gears"_s);
    ASSERT_TRUE(waitUntil([&] { return m_sessions.isRunning(m_checkout); }));
    const QString name = u"Claude Code in "_s + QFileInfo(m_checkout).fileName();
    // An agent started with a prompt counts as working from the start, before any signal has come
    // from it.
    EXPECT_EQ(m_sessions.busyAgents(), QStringList{name + u" is working"_s});

    // Hands the signal in directly, without the state file, because the stub never writes one.
    m_sessions.handleSignal(AgentSignal::Kind::finished, m_checkout, CodingAgent::claude,
                            ClaudeSessions::Activity::active);
    EXPECT_TRUE(m_sessions.busyAgents().isEmpty()) << "idle after its turn";
    EXPECT_EQ(m_sessions.runningSessions(), 0);

    // The carriage return is what counts here. The stub doesn't read its input, so the agent
    // becomes busy through the key press itself and not through any answer.
    session->terminal().process().write("and the springs\r");
    EXPECT_EQ(m_sessions.busyAgents(), QStringList{name + u" is working"_s});
    m_sessions.handleSignal(AgentSignal::Kind::asking, m_checkout, CodingAgent::claude,
                            ClaudeSessions::Activity::active);
    EXPECT_EQ(m_sessions.busyAgents(), QStringList{name + u" is waiting for you"_s});
    EXPECT_EQ(m_sessions.runningSessions(), 1);
}

TEST_F(ClaudeSessionsTest, EachStartReadsTheCheckoutsBranchAndTheUsersGrant)
{
    // A clone is used because it records the default branch of its origin, which a repository made
    // on the spot wouldn't know.
    GitFixture git;
    git.init(git.path(u"origin"_s));
    git.commit(git.path(u"origin"_s));
    git.git(git.root(), {u"clone"_s, u"--quiet"_s, u"origin"_s, u"work"_s});
    const QString work = git.path(u"work"_s);
    agent("exit 0\n");
    QStringList granted;
    // Asked with the checkout for each start. The list shows how often and for which folder.
    m_sessions.commandsIn = [&](const QString& checkout) {
        granted << checkout;
        return CommandsAllowed::Commands::runWithoutAsking;
    };
    // Starts the same session again and returns the arguments of that run. The old file is removed
    // first, or a start that failed would seem to have passed the earlier arguments.
    const auto startedWith = [&] {
        QFile::remove(m_stubs.root() + u"/arguments"_s);
        m_sessions.restart(work);
        EXPECT_TRUE(waitUntil([&] { return !m_sessions.isRunning(work); }));
        return StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s);
    };

    // On the default branch Claude Code only talks, with its tools allowed.
    ClaudeSession* session = m_sessions.start(work, CodingAgent::claude, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !m_sessions.isRunning(work); }));
    // Two separate rules meet in this start: the default branch adds --disallowedTools, and the
    // grant adds --allowedTools. Neither cancels the other.
    EXPECT_EQ(session->chatOnlyOn(), u"main"_s);
    QStringList arguments = StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s);
    EXPECT_TRUE(arguments.contains(u"--disallowedTools"_s));
    EXPECT_TRUE(arguments.contains(u"--allowedTools"_s));
    // One start asks exactly once.
    EXPECT_EQ(granted, QStringList{work});

    // Moved to another branch and the grant taken back, the next start
    // works freely and asks.
    git.git(work, {u"switch"_s, u"--quiet"_s, u"-c"_s, u"feature"_s});
    m_sessions.commandsIn = [](const QString&) { return CommandsAllowed::Commands::ask; };
    arguments = startedWith();
    EXPECT_EQ(session->chatOnlyOn(), std::nullopt);
    EXPECT_FALSE(arguments.contains(u"--disallowedTools"_s));
    EXPECT_FALSE(arguments.contains(u"--allowedTools"_s));
}

// Each way of ending has to be told apart: 127 is the shell's code for a command it can't find, 3
// is the agent's own, and an agent killed by a signal has no exit code at all.
TEST_F(ClaudeSessionsTest, HowTheAgentEndsIsItsExitCode)
{
    const struct {
        const char* name;
        std::optional<QByteArray> behaviour;
        std::optional<int> code;
    } cases[] = {
        {"missing program", std::nullopt, 127},
        {"exits at once", "exit 3\n", 3},
        {"killed by a signal", "kill -KILL $$\n", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Clears the stub of the previous case, which is also what makes the first case a missing
        // program.
        QFile::remove(m_stubs.bin() + u"/claude"_s);
        if (entry.behaviour)
            agent(*entry.behaviour);
        // A new spy for each case, so the count of one belongs to this start alone.
        QSignalSpy ended(&m_sessions, &ClaudeSessions::turnEnded);
        m_sessions.start(m_checkout, CodingAgent::claude, std::nullopt, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return exited(); }));
        EXPECT_EQ(m_sessions.state(m_checkout)->code, entry.code);
        EXPECT_FALSE(m_sessions.isRunning(m_checkout));
        // The end is one turn-ended event, and no turn signal.
        EXPECT_EQ(ended.size(), 1);
        // An exit ends the turn for the app but isn't counted as a signal, as nothing was written
        // to the state file.
        EXPECT_EQ(m_sessions.signalCount(m_checkout), 0);
    }
}

TEST_F(ClaudeSessionsTest, OneTurnIsOneEventAndOneNotificationUntilTheUserLooks)
{
    // Each line typed in ends a turn, as the agent's stop hook does.
    agent("while IFS= read -r line; do printf '%s\\n' \"$line\" >> \"$d/typed\"; printf finished > "
          "\"$TAVRIN_AGENT_STATE\"; done\n");
    QSignalSpy ended(&m_sessions, &ClaudeSessions::turnEnded);
    QSignalSpy announced(&m_sessions, &ClaudeSessions::announce);
    QSignalSpy phoned(&m_sessions, &ClaudeSessions::tellPhone);
    // The polls that run by themselves ask this hook. With the app in the background a finished
    // turn is worth a notification.
    m_sessions.activity = [] { return ClaudeSessions::Activity::background; };
    ClaudeSession* session = m_sessions.ensureSession(m_checkout, CodingAgent::claude, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !recorded("folder").isEmpty(); }));

    // Escapes typed from outside are dropped before they reach the agent.
    session->typePrompt(u"first \x1b[31mturn"_s);
    // The stub writes "finished" only after it has recorded the line, so once the turn is counted
    // the text can be read. Only the escape character itself is dropped, and "[31m" stays as plain
    // text.
    ASSERT_TRUE(waitUntil([&] { return m_sessions.signalCount(m_checkout) == 1; }));
    EXPECT_EQ(recorded("typed"), u"first [31mturn\n"_s);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.first().first().toString(), m_checkout);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().at(0).toString(), u"Claude Code finished"_s);
    EXPECT_EQ(announced.first().at(1).toString(), u"Its turn is done in app-task."_s);
    EXPECT_EQ(m_sessions.needsYou(m_checkout), AgentSignal::Kind::finished);
    // A finished turn stays on this computer. The phone hears only when the agent asks for
    // something, as the table further down shows.
    EXPECT_TRUE(phoned.isEmpty());

    // Read again and again, the same write stays one turn.
    for (int pass = 0; pass < 3; ++pass)
        m_sessions.poll(ClaudeSessions::Activity::background);
    // The file still says "finished" at each poll, so it is the write that counts and not the
    // content.
    EXPECT_EQ(m_sessions.signalCount(m_checkout), 1);

    // A second turn before the user looked tells the app but not the user.
    session->typePrompt(u"second"_s);
    ASSERT_TRUE(waitUntil([&] { return m_sessions.signalCount(m_checkout) == 2; }));
    EXPECT_EQ(ended.size(), 2);
    EXPECT_EQ(announced.size(), 1);

    // Looking takes the mark away; the next turn is told again.
    m_sessions.setWatching(m_checkout);
    EXPECT_FALSE(m_sessions.needsYou(m_checkout));
    // Stops watching again, since a turn that ends in the watched checkout would not be announced.
    m_sessions.setWatching(std::nullopt);
    session->typePrompt(u"third"_s);
    ASSERT_TRUE(waitUntil([&] { return m_sessions.signalCount(m_checkout) == 3; }));
    EXPECT_EQ(announced.size(), 2);
    EXPECT_EQ(ended.size(), 3);
}

TEST_F(ClaudeSessionsTest, ADraftWaitsOnTheAgentsInputLineUntilTheUserSubmitsIt)
{
    // Reads one line and records it without a line break, then stays alive. The file therefore
    // stays empty until something submits the line.
    agent("IFS= read -r line\nprintf '%s' \"$line\" > \"$d/typed\"\nexec tail -f /dev/null\n");
    // The agent is started for the draft, which it gets once it is up.
    m_sessions.giveDraft(m_checkout, CodingAgent::claude, u"Look at\nthe \x1b]0;gears"_s);
    // Giving a draft creates the session at once, though the text follows later.
    ClaudeSession* session = m_sessions.session(m_checkout);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->agent(), CodingAgent::claude);
    // Joins the rows of the screen without breaks, so text that wraps at the edge is still found.
    const auto shown = [&] {
        QString screen;
        for (int line = 0; line < session->terminal().screen().rows(); ++line)
            screen += session->terminal().screen().lineText(line);
        return screen;
    };
    // The line break in the draft has become a space, since passing it on would submit the text
    // half-way. The escape is dropped as in a typed prompt.
    ASSERT_TRUE(waitUntil([&] { return shown().contains(u"Look at the ]0;gears"_s); })) << shown().toStdString();
    EXPECT_TRUE(recorded("typed").isEmpty());
    // An empty prompt adds no text and only submits what already stands on the line.
    session->typePrompt(QString());
    ASSERT_TRUE(waitUntil([&] { return !recorded("typed").isEmpty(); }));
    EXPECT_EQ(recorded("typed"), u"Look at the ]0;gears"_s);
}

TEST_F(ClaudeSessionsTest, SignalsAreToldAsThePlaceAndTheAgentSay)
{
    const QString other = m_home.path(u"work/other"_s);
    // The rows vary what happened, whether the app is in front and which checkout is shown.
    // Watching the checkout spares the user a notification only while the app is active: the first
    // row watches it too, but from the background, and is still announced.
    const struct {
        const char* name;
        AgentSignal::Kind signal;
        CodingAgent agent;
        ClaudeSessions::Activity activity;
        std::optional<QString> watching;
        int announced;
        int phoned;
        int ended;
        bool marked;
    } cases[] = {
        {"asking in the background", AgentSignal::Kind::asking, CodingAgent::claude,
         ClaudeSessions::Activity::background, m_checkout, 1, 1, 0, true},
        {"finished on screen", AgentSignal::Kind::finished, CodingAgent::claude, ClaudeSessions::Activity::active,
         m_checkout, 0, 0, 1, false},
        {"finished while another is on screen", AgentSignal::Kind::finished, CodingAgent::codex,
         ClaudeSessions::Activity::active, other, 1, 0, 1, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A registry for each row, so that counts and marks start from nothing. No agent is
        // started, as signals are taken for a checkout without a session too.
        ClaudeSessions sessions;
        sessions.setWatching(entry.watching);
        QSignalSpy ended(&sessions, &ClaudeSessions::turnEnded);
        QSignalSpy announced(&sessions, &ClaudeSessions::announce);
        QSignalSpy phoned(&sessions, &ClaudeSessions::tellPhone);
        sessions.handleSignal(entry.signal, m_checkout, entry.agent, entry.activity);
        // The signal is counted in each row, whether or not anybody is told.
        EXPECT_EQ(sessions.signalCount(m_checkout), 1);
        EXPECT_EQ(ended.size(), entry.ended);
        EXPECT_EQ(announced.size(), entry.announced);
        EXPECT_EQ(phoned.size(), entry.phoned);
        EXPECT_EQ(sessions.needsYou(m_checkout).has_value(), entry.marked);
        if (!phoned.isEmpty()) {
            // The phone is told which agent asks where, and says no more itself.
            EXPECT_EQ(phoned.first().at(0).toString(), u"Claude Code"_s);
            EXPECT_EQ(phoned.first().at(1).toString(), announced.first().at(2).toString());
        }
        if (entry.agent == CodingAgent::codex && !announced.isEmpty()) {
            EXPECT_EQ(announced.first().at(0).toString(), u"Codex finished"_s);
        }
    }
}

TEST_F(ClaudeSessionsTest, AReplacedSessionsEndTellsNobodyAndTheNewOneResumes)
{
    agent("exec tail -f /dev/null\n");
    QSignalSpy ended(&m_sessions, &ClaudeSessions::turnEnded);
    // This prompt must not turn up again in the arguments of the session that replaces it.
    ClaudeSession* first = m_sessions.ensureSession(m_checkout, CodingAgent::claude, u"the task"_s);
    ASSERT_TRUE(waitUntil([&] { return !recorded("folder").isEmpty(); }));
    // Removes the first agent's record, so the folder file can't be taken for one of the second
    // start.
    QFile::remove(m_stubs.root() + u"/folder"_s);

    // The replacement keeps the agent and resumes the conversation; its
    // first start had the prompt, a start again after the end does not.
    agent("exit 0\n");
    // No agent is named, so the one of the replaced session carries over, and the id is the
    // conversation to resume.
    ClaudeSession* second = m_sessions.start(m_checkout, std::nullopt, u"0b1c"_s, std::nullopt);
    // The first pointer is only compared. Its session has been replaced, so it must not be used
    // any more.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->agent(), CodingAgent::claude);
    ASSERT_TRUE(waitUntil([&] { return exited(); }));
    // The one event is the second agent's exit. Counting two would mean that the replaced agent
    // had reported its end as well.
    EXPECT_EQ(ended.size(), 1);
    QStringList arguments = StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s);
    EXPECT_FALSE(arguments.contains(u"the task"_s));
    // Taking everything from --resume on also shows that the id ends the command line, with no
    // prompt after it.
    EXPECT_EQ(arguments.mid(arguments.indexOf(u"--resume"_s)), (QStringList{u"--resume"_s, u"0b1c"_s}));

    // Without this the check after the restart could read the arguments of the earlier run.
    QFile::remove(m_stubs.root() + u"/arguments"_s);
    m_sessions.restart(m_checkout);
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 2; }));
    arguments = StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s);
    EXPECT_TRUE(arguments.contains(u"0b1c"_s));
    // A restart keeps the session object, unlike start, which makes a new one. Pointers held by a
    // view stay good.
    EXPECT_EQ(m_sessions.session(m_checkout), second);
}

TEST_F(ClaudeSessionsTest, AFloodingAgentStillReportsItsTurnAndStops)
{
    // The turn is reported before the flood begins, so the poll has to find it while output keeps
    // pouring in and must not be starved by it.
    agent("printf finished > \"$TAVRIN_AGENT_STATE\"\nexec yes 'a flood of output, line after line'\n");
    QSignalSpy ended(&m_sessions, &ClaudeSessions::turnEnded);
    m_sessions.ensureSession(m_checkout, CodingAgent::claude, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return m_sessions.signalCount(m_checkout) == 1; }));
    EXPECT_EQ(ended.size(), 1);

    bool stopped = false;
    m_sessions.stop(m_checkout, [&] { stopped = true; });
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    // After a stop the checkout is as if no agent had ever run there: no session, nothing running
    // and no turns counted.
    EXPECT_EQ(m_sessions.session(m_checkout), nullptr);
    EXPECT_FALSE(m_sessions.isRunning(m_checkout));
    EXPECT_EQ(m_sessions.signalCount(m_checkout), 0);
}

TEST_F(ClaudeSessionsTest, AnAgentThatIgnoresTheEndIsEndedAndForgotten)
{
    // Ignores both the request to end and the hangup of its terminal. It records its process id so
    // that the test can watch the process itself and not only the registry.
    agent("trap '' TERM HUP\nprintf '%s' $$ > \"$d/pid\"\nwhile :; do sleep 0.1; done\n");
    m_sessions.ensureSession(m_checkout, CodingAgent::claude, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !recorded("pid").isEmpty(); }));
    // Noted before the stop, so the fixture still ends the process if the stop doesn't.
    m_stubborn << recorded("pid").toInt();
    QSignalSpy ended(&m_sessions, &ClaudeSessions::turnEnded);
    bool stopped = false;
    m_sessions.stop(m_checkout, [&] { stopped = true; });
    // Stopping only begins here. The agent counts as running until its end is known, and the
    // callback tells when that is.
    EXPECT_TRUE(m_sessions.isRunning(m_checkout));
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_FALSE(m_sessions.state(m_checkout));
    // Ignoring the hangup and the request to end no longer keeps it running.
    EXPECT_TRUE(waitUntil([&] { return ::kill(m_stubborn.first(), 0) != 0; })) << "the agent outlived its stop";
    // An end that was asked for is no finished turn, so nobody is told.
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(ClaudeSessionsTest, AWorktreeDeletedUnderTheAgentIsSaidPlainly)
{
    agent("IFS= read -r line\nprintf finished > \"$TAVRIN_AGENT_STATE\"\n");
    ClaudeSession* session = m_sessions.ensureSession(m_checkout, CodingAgent::claude, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !recorded("folder").isEmpty(); }));
    // A running process keeps going when its working folder is deleted, so the agent isn't ended
    // by this.
    ASSERT_TRUE(QDir(m_checkout).removeRecursively());

    // The agent goes on without its folder, ends its turn and exits.
    session->typePrompt(u"carry on"_s);
    // The turn is still counted with the checkout gone, which holds only as long as the state file
    // lies outside it.
    ASSERT_TRUE(waitUntil([&] { return exited() && m_sessions.signalCount(m_checkout) == 1; }));
    EXPECT_EQ(m_sessions.state(m_checkout)->code, 0);

    // Started again, it cannot get into the folder and the terminal says so.
    m_sessions.restart(m_checkout);
    ASSERT_TRUE(waitUntil([&] { return exited(); }));
    // The same code as for a missing program, so the code alone can't tell the two apart. The text
    // on the terminal does, which is why it is checked as well.
    EXPECT_EQ(m_sessions.state(m_checkout)->code, 127);
    QString screen;
    for (int line = 0; line < session->terminal().screen().rows(); ++line)
        screen += session->terminal().screen().lineText(line);
    EXPECT_TRUE(screen.contains(u"could not be opened"_s)) << screen.toStdString();
}

} // namespace
