#include "agents/agent_command_line.h"
#include "agents/claude_history.h"
#include "agents/headless_sessions.h"
#include "headless_sessions_fixture.h"
#include "platform/log_ring.h"
#include "platform/process_groups.h"
#include "stub_program.h"
#include "support/log_lines.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace headless_fixture;

// What the chat shows for a line of output dropped for its length.
const QString tooLongNote = u"A reply too long to show was left out."_s;

class HeadlessSessionsTest : public HeadlessSessionsFixture {};

TEST_F(HeadlessSessionsTest, ConversationWithApprovalAndQuestionIsAnsweredByteForByte)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(
        1,
        initLine +
            R"({"type":"assistant","message":{"content":[{"type":"text","text":"Let me look."},{"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"make"}}]}})"
            "\n"
            R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make"}}})"
            "\n");
    reply(
        2,
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"toolu_1","content":"ok"}]}})"
        "\n"
        R"({"type":"control_request","request_id":"req-2","request":{"subtype":"can_use_tool","tool_name":"AskUserQuestion","tool_use_id":"toolu_2","input":{"questions":[{"question":"Ship it?","options":[{"label":"Yes"},{"label":"No"}]}]}}})"
        "\n");
    reply(3, R"({"type":"assistant","message":{"content":[{"type":"text","text":"Shipped."}]}})"
             "\n"
             R"({"type":"result","subtype":"success","is_error":false,"result":"Shipped."})"
             "\n");

    QList<AgentEvent> feed;
    QObject::connect(&m_sessions, &HeadlessSessions::recorded, &m_sessions,
                     [&](const AgentEvent& event) { feed << event; });

    const auto id =
        m_sessions.start(u"  Fix the build\nthen ship  "_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id) << id.error().message.toStdString();
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->title, u"Fix the build"_s);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::waiting); }));
    EXPECT_EQ(session->stream.claudeID, u"8a1c7d3e-0b7f-4c52-9a3d-2f1e6b5c4d3a"_s);
    ASSERT_EQ(session->pendingAsks().size(), 1);
    EXPECT_EQ(session->pendingAsks().first().request, u"req-1"_s);

    ASSERT_TRUE(m_sessions.answer(*id, u"req-1"_s, Approval::allow, std::nullopt));
    EXPECT_EQ(m_sessions.answer(*id, u"req-1"_s, Approval::allow, std::nullopt).error().message,
              u"Claude isn't waiting on that any more."_s);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::waiting); }));
    ASSERT_EQ(session->pendingAsks().size(), 1);
    EXPECT_TRUE(session->pendingAsks().first().questions);

    ASSERT_TRUE(m_sessions.answer(*id, u"req-2"_s, Approval::allow, QMap<QString, QString>{{u"Ship it?"_s, u"Yes"_s}}));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::idle); }));
    EXPECT_EQ(m_told, (QStringList{u"asking"_s, u"asking"_s, u"finished"_s}));
    EXPECT_TRUE(session->finishedTurn);
    EXPECT_TRUE(session->pendingAsks().isEmpty());

    EXPECT_EQ(
        received(),
        QByteArray(
            R"({"message":{"content":"Fix the build\nthen ship","role":"user"},"type":"user"})"
            "\n"
            R"({"response":{"request_id":"req-1","response":{"behavior":"allow","updatedInput":{"command":"make"}},"subtype":"success"},"type":"control_response"})"
            "\n"
            R"({"response":{"request_id":"req-2","response":{"behavior":"allow","updatedInput":{"answers":{"Ship it?":"Yes"},"questions":[{"options":[{"label":"Yes"},{"label":"No"}],"question":"Ship it?"}]}},"subtype":"success"},"type":"control_response"})"
            "\n"));

    const QList<Kind> expected = {Kind::you,    Kind::status,   Kind::claude, Kind::tool,   Kind::ask,
                                  Kind::status, Kind::answered, Kind::status, Kind::result, Kind::ask,
                                  Kind::status, Kind::answered, Kind::status, Kind::claude, Kind::status};
    EXPECT_EQ(kinds(*session), expected);
    EXPECT_EQ(feed, session->events) << "every event reaches the feed, in order";
    for (qsizetype i = 0; i < session->events.size(); ++i) {
        EXPECT_EQ(session->events[i].seq, i + 1);
        EXPECT_EQ(session->events[i].session, *id);
    }
    EXPECT_EQ(session->events.last().id, u"8a1c7d3e-0b7f-4c52-9a3d-2f1e6b5c4d3a"_s) << "status names the conversation";

    ASSERT_TRUE(m_sessions.end(*id));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
    EXPECT_EQ(session->events.last().kind, Kind::status) << "an ended agent leaves no note";
    EXPECT_FALSE(session->process);
}

TEST_F(HeadlessSessionsTest, AgentStartsBehindTheLoginShellWithItsExactCommandLine)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, initLine + R"({"type":"result","is_error":false})"
                        "\n");
    const auto id = m_sessions.start(u"it's done?"_s, u"11111111-2222-3333-4444-555555555555"_s, {},
                                     HeadlessSessions::Turn::phone, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::idle) && session->finishedTurn; }));
    EXPECT_EQ(m_told, QStringList{u"turn ended"_s}) << "a phone turn is not announced here";

    const QStringList arguments = StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s);
    ASSERT_EQ(arguments.size(), 14);
    EXPECT_EQ(arguments.first(8),
              (QStringList{u"-p"_s, u"--input-format"_s, u"stream-json"_s, u"--output-format"_s, u"stream-json"_s,
                           u"--verbose"_s, u"--permission-prompt-tool"_s, u"stdio"_s}));
    EXPECT_EQ(arguments[8], u"--settings"_s);
    EXPECT_EQ(arguments[10], u"--mcp-config"_s);
    EXPECT_EQ(arguments.sliced(12), (QStringList{u"--resume"_s, u"11111111-2222-3333-4444-555555555555"_s}));
    EXPECT_EQ(m_stubs.recorded(u"folder"_s).trimmed(), QDir(checkout()).canonicalPath());

    const QStringList environment = m_stubs.recorded(u"environment"_s).split(u'\n');
    EXPECT_TRUE(environment.contains(u"TERM=dumb"_s));
    for (const QString& variable : environment) {
        EXPECT_FALSE(variable.startsWith(u"COLORTERM="_s) || variable.startsWith(u"CLAUDE"_s) ||
                     variable.startsWith(u"ANTHROPIC_"_s))
            << variable.toStdString();
    }
    EXPECT_TRUE(
        std::ranges::any_of(environment, [](const QString& v) { return v.startsWith(u"TAVRIN_ACTIVE_FILE=/"_s); }));

    // The next message after the agent ended resumes the conversation the
    // agent named, in a new process.
    ASSERT_TRUE(m_sessions.end(*id));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
    ASSERT_TRUE(m_sessions.sendMessage(*id, u"and now?"_s, {}, HeadlessSessions::Turn::desk));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::idle); }));
    EXPECT_EQ(StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s).sliced(12),
              (QStringList{u"--resume"_s, u"8a1c7d3e-0b7f-4c52-9a3d-2f1e6b5c4d3a"_s}));
}

TEST_F(HeadlessSessionsTest, OnTheDefaultBranchTheAgentOnlyTalks)
{
    makeRepository();
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    const auto id = m_sessions.start(u"plan it"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    EXPECT_EQ(session->chatOnlyOn, u"main"_s);
    const QString arguments = m_stubs.root() + u"/arguments"_s;
    ASSERT_TRUE(waitUntil([&] { return StubPrograms::recordedArguments(arguments).size() == 16; }));
    EXPECT_EQ(StubPrograms::recordedArguments(arguments).sliced(12), AgentCommandLine::systemPrompt(u"main"_s));

    m_sessions.end(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
    QFile::remove(arguments);
    git({u"switch"_s, u"-q"_s, u"-c"_s, u"topic"_s});
    ASSERT_TRUE(m_sessions.sendMessage(*id, u"now do it"_s, {}, HeadlessSessions::Turn::desk));
    EXPECT_EQ(session->chatOnlyOn, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return StubPrograms::recordedArguments(arguments).size() == 12; }));
    m_sessions.end(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
}

TEST_F(HeadlessSessionsTest, AllowedRepositoriesAnswerDeskTurnsAtOnce)
{
    struct Case {
        const char* name;
        CommandsAllowed::Commands commands;
        HeadlessSessions::Turn turn;
        QByteArray input;
        bool asked;
    };
    const QByteArray bash = R"({"command":"ls"})";
    const QByteArray question = R"({"questions":[{"question":"Which?"}]})";
    const QList<Case> cases = {
        {"allowed desk turn", CommandsAllowed::Commands::runWithoutAsking, HeadlessSessions::Turn::desk, bash, false},
        {"allowed phone turn", CommandsAllowed::Commands::runWithoutAsking, HeadlessSessions::Turn::phone, bash, true},
        {"not allowed", CommandsAllowed::Commands::ask, HeadlessSessions::Turn::desk, bash, true},
        {"question", CommandsAllowed::Commands::runWithoutAsking, HeadlessSessions::Turn::desk, question, true},
    };
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    const LogLines log;
    for (const Case& c : cases) {
        LogLines::lines().clear();
        QFile::remove(m_stubs.root() + u"/stdin"_s);
        m_told.clear();
        m_commands = c.commands;
        reply(
            1,
            R"({"type":"control_request","request_id":"r-1","request":{"subtype":"can_use_tool","tool_name":"Bash","input":)" +
                c.input + "}}\n");
        reply(2, R"({"type":"assistant","message":{"content":[{"type":"text","text":"ran"}]}})"
                 "\n");
        const auto id = m_sessions.start(u"go"_s, std::nullopt, {}, c.turn, checkout());
        ASSERT_TRUE(id);
        // The log tells this computer's chat from the phone's.
        const QStringList started = LogLines::lines().filter(u"started claude"_s);
        ASSERT_EQ(started.size(), 1) << c.name;
        EXPECT_TRUE(started.first().startsWith(c.turn == HeadlessSessions::Turn::desk ? u"Chat session"_s
                                                                                      : u"Phone session"_s))
            << c.name << ": " << started.first().toStdString();
        const HeadlessSession* session = m_sessions.sessionWithID(*id);
        if (c.asked) {
            ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::waiting); })) << c.name;
            EXPECT_EQ(m_told, c.turn == HeadlessSessions::Turn::desk ? QStringList{u"asking"_s} : QStringList())
                << c.name;
            EXPECT_EQ(kinds(*session), (QList<Kind>{Kind::you, Kind::status, Kind::ask, Kind::status})) << c.name;
            EXPECT_EQ(received().count('\n'), 1) << c.name;
        } else {
            ASSERT_TRUE(waitUntil([&] { return session->events.last().kind == Kind::claude; })) << c.name;
            EXPECT_EQ(kinds(*session), (QList<Kind>{Kind::you, Kind::status, Kind::claude})) << c.name;
            EXPECT_TRUE(received().endsWith(
                R"({"response":{"request_id":"r-1","response":{"behavior":"allow","updatedInput":{"command":"ls"}},"subtype":"success"},"type":"control_response"})"
                "\n"))
                << c.name;
        }
        m_told.clear();
        m_sessions.end(*id);
        ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); })) << c.name;
        EXPECT_EQ(m_told, QStringList{u"turn ended"_s}) << c.name;
    }
}

TEST_F(HeadlessSessionsTest, AMessageAddedToAPhoneTurnKeepsItAPhoneTurn)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, R"({"type":"assistant","message":{"content":[{"type":"text","text":"on it"}]}})"
             "\n");
    reply(2, R"({"type":"result","is_error":false})"
             "\n");
    const auto id = m_sessions.start(u"from the phone"_s, std::nullopt, {}, HeadlessSessions::Turn::phone, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return session->events.last().kind == Kind::claude; }));
    ASSERT_TRUE(m_sessions.sendMessage(*id, u"from the desk"_s, {}, HeadlessSessions::Turn::desk));
    EXPECT_FALSE(session->deskTurn);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::idle); }));
    EXPECT_EQ(m_told, QStringList{u"turn ended"_s}) << "the phone's turn is not announced here";
    ASSERT_TRUE(m_sessions.sendMessage(*id, u"a new turn"_s, {}, HeadlessSessions::Turn::desk));
    EXPECT_TRUE(session->deskTurn);
    m_sessions.end(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
}

TEST_F(HeadlessSessionsTest, AStartIsLoggedUnderTheSideThatAskedForIt)
{
    LogRing::install();
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    struct Case {
        HeadlessSessions::Turn turn;
        QString category;
        QString says;
    };
    const QList<Case> cases{{HeadlessSessions::Turn::desk, u"agent"_s, u"Chat session"_s},
                            {HeadlessSessions::Turn::phone, u"relay"_s, u"Phone session"_s}};
    for (const Case& each : cases) {
        const auto id = m_sessions.start(u"hello"_s, std::nullopt, {}, each.turn, checkout());
        ASSERT_TRUE(id);
        const QList<LogRing::Line> lines = LogRing::lines();
        const auto line = std::find_if(lines.rbegin(), lines.rend(), [&](const LogRing::Line& each) {
            return each.message.contains(*id) && each.message.contains(u"started claude"_s);
        });
        ASSERT_NE(line, lines.rend());
        EXPECT_EQ(line->category, each.category);
        EXPECT_TRUE(line->message.startsWith(each.says)) << line->message.toStdString();
        m_sessions.end(*id);
    }
}

TEST_F(HeadlessSessionsTest, AnAgentThatEndsMidTurnLeavesOneNote)
{
    struct Case {
        const char* name;
        QByteArray behaviour;
        std::optional<QString> note;
    };
    const QList<Case> cases = {
        {"not found", "read -r line; echo 'sh: claude: not found' >&2; exit 127\n",
         u"Tavrin couldn't find `claude` on this computer."_s},
        {"last lines of standard error", "read -r line; printf 'a\\n\\nb\\nc\\nd\\n' >&2; exit 1\n", u"b\nc\nd"_s},
        {"silent failure", "read -r line; exit 1\n", u"Claude stopped (exit 1)."_s},
        {"killed", "read -r line; kill -9 $$\n", u"Claude stopped (exit 9)."_s},
        {"at once, before reading", "exit 3\n", u"Claude stopped (exit 3)."_s},
        {"clean exit without a result", "read -r line; exit 0\n", u"Claude ended without answering."_s},
        {"terminated", "read -r line; exit 15\n", std::nullopt},
        {"after the turn", "read -r line; echo '{\"type\":\"result\"}'; exit 1\n", std::nullopt},
    };
    for (const Case& c : cases) {
        m_stubs.addAgent(u"claude"_s, c.behaviour);
        const auto id = m_sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
        ASSERT_TRUE(id) << c.name;
        const HeadlessSession* session = m_sessions.sessionWithID(*id);
        ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); })) << c.name;
        QList<QString> notes;
        for (const AgentEvent& event : session->events)
            if (event.kind == Kind::note)
                notes << *event.text;
        EXPECT_EQ(notes, c.note ? QList<QString>{*c.note} : QList<QString>()) << c.name;
    }
}

TEST_F(HeadlessSessionsTest, ARequestAskedTwiceShowsOneCardAndOneAnsweredIsRefused)
{
    const QByteArray ask =
        R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make"}}})"
        "\n";
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, initLine + ask + ask);
    // After the answer, the same id once more: it can never be answered.
    reply(2, ask);
    reply(3, R"({"type":"result","subtype":"success","is_error":false,"result":"Done."})"
             "\n");
    const auto id = m_sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::waiting); }));
    ASSERT_TRUE(m_sessions.answer(*id, u"req-1"_s, Approval::allow, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::idle); }));

    EXPECT_EQ(kinds(*session).count(Kind::ask), 1) << "one card for the request sent twice";
    QStringList notes;
    for (const AgentEvent& event : session->events)
        if (event.kind == Kind::note)
            notes << *event.text;
    EXPECT_EQ(notes, QStringList{u"Claude asked again about a request already answered; Tavrin said no."_s});
    const QList<QByteArray> lines = received().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2],
              R"({"response":{"request_id":"req-1","response":{"behavior":"deny","message":"This request was already answered."},"subtype":"success"},"type":"control_response"})");
}

TEST_F(HeadlessSessionsTest, AnAgentPrintingWithoutLineFeedsHoldsNoMoreThanALine)
{
    m_stubs.addAgent(u"claude"_s, "read -r line; head -c 52428800 /dev/zero | tr '\\0' x; exit 0\n");
    const auto id = m_sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }, std::chrono::seconds(60)));
    EXPECT_LE(session->output.bufferedBytes(), HeadlessSession::outputLineLimit);
    // The unended line was dropped, and the chat says so.
    EXPECT_TRUE(std::ranges::any_of(session->events,
                                    [](const AgentEvent& event) { return event.text == tooLongNote; }));
}

TEST_F(HeadlessSessionsTest, AReplyTooLongToShowIsCut)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, R"({"type":"assistant","message":{"content":[{"type":"text","text":")" + QByteArray(300000, 'y') +
                 R"("}]}})"
                 "\n"
                 R"({"type":"result","subtype":"success","is_error":false,"result":""})"
                 "\n");
    const auto id = m_sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::idle); }));
    const auto shown = std::ranges::find(session->events, Kind::claude, &AgentEvent::kind);
    ASSERT_NE(shown, session->events.end());
    EXPECT_LT(shown->text->size(), 300000);
    EXPECT_TRUE(shown->text->endsWith(u"y\n\u2026"_s));
}

// The process group of a stand-in agent that records it and starts a child
// which, like the agent, ignores SIGTERM, and another that moves into a group
// of its own and ignores SIGTERM, SIGHUP and SIGINT.
class HeadlessAgentGroupTest : public HeadlessSessionsFixture {
protected:
    HeadlessAgentGroupTest()
    {
        m_stubs.addAgent(u"claude"_s,
                         "trap '' TERM\n"
                         "sleep 300 &\n"
                         "/usr/bin/perl -e 'setpgrp(0, 0); $SIG{$_} = q(IGNORE) for qw(TERM HUP INT);"
                         " open(my $f, q(>), qq($ENV{STUB_DIR}/left)); print $f qq($$\\n); close $f; sleep 300' &\n"
                         "cut -d' ' -f5 /proc/$$/stat > \"$d/group\"\n"
                         "while IFS= read -r line; do :; done\n"
                         "wait\n");
    }

    // Processes of the agent's session still alive, as ps lists them,
    // zombies aside; the agent leads its session, so its id is the session's.
    static QStringList sessionLeft(qint32 agent)
    {
        QProcess ps;
        ps.start(u"ps"_s, {u"-o"_s, u"stat=,pid="_s, u"-s"_s, QString::number(agent)});
        ps.waitForFinished();
        QStringList alive;
        for (const QString& line : QString::fromLatin1(ps.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            if (!line.trimmed().startsWith(u'Z'))
                alive << line.trimmed();
        return alive;
    }
    // The child that left the agent's group, once it has.
    qint32 leftChild() const
    {
        (void)waitUntil([&] { return m_stubs.recorded(u"left"_s).endsWith(u'\n'); });
        return m_stubs.recorded(u"left"_s).trimmed().toInt();
    }

    HeadlessSessions::Host hastyHost()
    {
        HeadlessSessions::Host fast = host();
        fast.stopGrace = std::chrono::milliseconds(300);
        return fast;
    }

    // The agent's group, once it has started.
    qint32 group() const
    {
        (void)waitUntil([&] { return m_stubs.recorded(u"group"_s).endsWith(u'\n'); });
        return m_stubs.recorded(u"group"_s).trimmed().toInt();
    }
};

TEST_F(HeadlessAgentGroupTest, StopThatIsNotAnsweredEndsTheAgentAndWhatItStarted)
{
    HeadlessSessions sessions(hastyHost());
    const auto id = sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const qint32 agent = group();
    ASSERT_GT(agent, 0);
    EXPECT_NE(agent, ::getpgrp()) << "the agent has a group of its own";
    ASSERT_GT(leftChild(), 0);
    EXPECT_NE(::getpgid(leftChild()), agent) << "the child left the agent's group";
    const HeadlessSession* session = sessions.sessionWithID(*id);
    ASSERT_TRUE(statusIs(session, Status::working));

    ASSERT_TRUE(sessions.interrupt(*id));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
    EXPECT_TRUE(waitUntil([&] { return sessionLeft(agent).isEmpty(); }))
        << sessionLeft(agent).join(u", "_s).toStdString();
    QStringList notes;
    for (const AgentEvent& event : session->events)
        if (event.kind == Kind::note)
            notes << *event.text;
    EXPECT_EQ(notes, QStringList{u"Claude didn't stop when asked, so Tavrin ended it."_s});
}

TEST_F(HeadlessAgentGroupTest, EndingOrQuittingLeavesNothingOfTheAgentRunning)
{
    auto sessions = std::make_unique<HeadlessSessions>(hastyHost());
    const auto ended = sessions->start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(ended);
    const qint32 first = group();
    QFile::remove(m_stubs.root() + u"/group"_s);
    ASSERT_TRUE(sessions->end(*ended));
    EXPECT_TRUE(waitUntil([&] { return !ProcessGroups::alive(first); }));
    EXPECT_TRUE(waitUntil([&] { return statusIs(sessions->sessionWithID(*ended), Status::ended); }));

    EXPECT_TRUE(waitUntil([&] { return sessionLeft(first).isEmpty(); }));
    QFile::remove(m_stubs.root() + u"/left"_s);

    ASSERT_TRUE(sessions->start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout()));
    const qint32 second = group();
    ASSERT_GT(leftChild(), 0);
    ASSERT_TRUE(ProcessGroups::alive(second));
    // Quitting: the registry goes, and the agent and its children with it.
    sessions.reset();
    EXPECT_EQ(sessionLeft(second), QStringList());
}

TEST_F(HeadlessSessionsTest, AnAgentThatStopsReadingIsNoted)
{
    m_stubs.addAgent(u"claude"_s, "read -r line; exec 0<&-; echo closed > \"$d/closed\"; exec sleep 30\n");
    const auto id = m_sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return !m_stubs.recorded(u"closed"_s).isEmpty(); }));
    ASSERT_TRUE(m_sessions.sendMessage(*id, u"still there?"_s, {}, HeadlessSessions::Turn::desk));
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(session->events, [](const AgentEvent& event) {
            return event.kind == Kind::note && event.text->startsWith(u"Couldn't reach Claude: "_s);
        });
    }));
    EXPECT_EQ(session->events.at(session->events.size() - 2).text, u"still there?"_s)
        << "the message and its status are kept";
    ASSERT_TRUE(m_sessions.end(*id));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
}

TEST_F(HeadlessSessionsTest, MissingProgramIsReportedByTheLoginShellsStatus)
{
    HeadlessSessions sessions({.program = [] { return std::optional<QString>(); },
                               .shell = [] { return u"/bin/sh"_s; },
                               .commands = [](const QString&) { return CommandsAllowed::Commands::ask; },
                               .environment =
                                   [this] {
                                       QProcessEnvironment environment;
                                       environment.insert(u"PATH"_s, m_folder.path());
                                       environment.insert(u"HOME"_s, m_folder.path());
                                       return environment;
                                   },
                               .turnEnded = [](const QString&) {}});
    const auto id = sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
    EXPECT_EQ(session->events.at(session->events.size() - 2).text, u"Tavrin couldn't find `claude` on this computer."_s);
}

TEST_F(HeadlessSessionsTest, FloodsAndBrokenLinesLoseOnlyThemselves)
{
    // 50 MB on one line that is no JSON, lines of unknown kinds, a reply cut
    // in two writes, and the interrupt the user sends while it streams.
    m_stubs.addAgent(
        u"claude"_s,
        "read -r line; printf '%s\\n' \"$line\" >> \"$d/stdin\"\n"
        "echo '{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"before\"}]}}'\n"
        "head -c 52428800 /dev/zero | tr '\\0' x; echo\n"
        "echo '{\"type\":\"rate_limit\"}'; echo '[1,2'; echo '{\"type\":\"assistant\"}'\n"
        "printf '{\"type\":\"assistant\",\"message\":'; sleep 0.2\n"
        "echo '{\"content\":[{\"type\":\"text\",\"text\":\"after\"}]}}'\n"
        "read -r line; printf '%s\\n' \"$line\" >> \"$d/stdin\"\n"
        "echo '{\"type\":\"result\",\"is_error\":true,\"result\":\"\"}'\n"
        "cat >/dev/null\n");
    const auto id = m_sessions.start(u"go"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    ASSERT_TRUE(waitUntil([&] { return session->events.last().text == u"after"_s; }, std::chrono::seconds(60)));
    EXPECT_EQ(session->output.bufferedBytes(), 0);
    ASSERT_TRUE(m_sessions.interrupt(*id));
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::idle); }));

    QStringList texts;
    for (const AgentEvent& event : session->events)
        if (event.kind == Kind::claude || event.kind == Kind::note)
            texts << *event.text;
    EXPECT_EQ(texts, (QStringList{u"before"_s, tooLongNote, u"after"_s, u"Stopped."_s}));
    const QList<QByteArray> lines = received().split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject interrupt = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(interrupt["type"_L1], "control_request"_L1);
    EXPECT_EQ(interrupt["request"_L1].toObject(), (QJsonObject{{"subtype"_L1, "interrupt"_L1}}));
    EXPECT_EQ(interrupt["request_id"_L1].toString().size(), 36);
    m_sessions.end(*id);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
}

TEST_F(HeadlessSessionsTest, RefusalsChangeNothing)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    EXPECT_EQ(m_sessions.start(u" \n \n"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout()).error().message,
              u"Tell Claude what to do first."_s);
    EXPECT_EQ(m_sessions.start(u"go"_s, u"abc"_s, {}, HeadlessSessions::Turn::desk, checkout()).error().message,
              u"That isn't a conversation Claude saved."_s);
    EXPECT_EQ(m_sessions.session(checkout()), nullptr);
    EXPECT_FALSE(QFile::exists(m_stubs.root() + u"/arguments"_s)) << "nothing was started";
    EXPECT_EQ(m_sessions.answer(u"nope"_s, u"r"_s, Approval::allow, std::nullopt).error().message,
              HeadlessSessions::unknownSession());
    EXPECT_EQ(m_sessions.eventsAfter(u"nope"_s, 0).error().message, HeadlessSessions::unknownSession());

    // A picture alone names the session and its message.
    const auto id = m_sessions.start(u""_s, std::nullopt, {{u"/tmp/shot.png"_s, std::nullopt}},
                                     HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(id);
    const HeadlessSession* session = m_sessions.sessionWithID(*id);
    EXPECT_EQ(session->title, u"shot.png"_s);
    EXPECT_EQ(session->events.first().text, u"\U0001F4CE shot.png"_s);
    EXPECT_EQ(m_sessions.session(checkout() + u"/./"_s), session);
    EXPECT_TRUE(m_sessions.sendMessage(*id, u"  "_s, {}, HeadlessSessions::Turn::desk));
    EXPECT_EQ(session->events.size(), 2) << "an empty message records nothing";
    EXPECT_EQ(m_sessions.answer(*id, u"r"_s, Approval::allow, std::nullopt).error().message,
              u"Claude isn't waiting on that any more."_s);
    EXPECT_TRUE(m_sessions.hasLiveSession(checkout()));
    EXPECT_EQ(m_sessions.runningCount(), 1);
    m_sessions.stopSessions(checkout());
    ASSERT_TRUE(waitUntil([&] { return statusIs(session, Status::ended); }));
    EXPECT_FALSE(m_sessions.hasLiveSession(checkout()));
}

TEST_F(HeadlessSessionsTest, SavedConversationsOpenWithTheirLastEventsAndResume)
{
    const QString saved = u"0f4e2a8c-5b6d-4e7f-8a9b-1c2d3e4f5a6b"_s;
    saveConversation(saved, 1000);
    QList<AgentEvent> feed;
    QObject::connect(&m_sessions, &HeadlessSessions::recorded, &m_sessions,
                     [&](const AgentEvent& event) { feed << event; });

    EXPECT_EQ(m_sessions.openConversation(u"abc"_s, std::nullopt, checkout()).error().message,
              u"That isn't a conversation Claude saved."_s);
    EXPECT_EQ(m_sessions.openConversation(u"0f4e2a8c-5b6d-4e7f-8a9b-000000000000"_s, std::nullopt, checkout())
                  .error()
                  .message,
              u"That conversation isn't on this computer any more."_s);

    ASSERT_TRUE(m_sessions.show(saved, std::nullopt, checkout()));
    const HeadlessSession* opened = m_sessions.session(checkout());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->title, u"Old work"_s);
    EXPECT_EQ(opened->status, Status::idle);
    EXPECT_FALSE(opened->process) << "no agent until the first message";
    ASSERT_EQ(opened->events.size(), 600);
    EXPECT_EQ(opened->events.first().seq, 1);
    EXPECT_EQ(opened->events.first().text, u"prompt 401"_s);
    EXPECT_EQ(opened->events.last().seq, 600);
    EXPECT_TRUE(feed.isEmpty()) << "replayed events are not pushed";
    QFile::remove(ClaudeHistory::projectFolder(checkout(), m_folder.path()) + u'/' + saved + u".jsonl"_s);
    EXPECT_EQ(m_sessions.openConversation(saved, std::nullopt, checkout()), opened->id) << "held, not read again";

    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, R"({"type":"result","is_error":false})"
             "\n");
    ASSERT_TRUE(m_sessions.sendMessage(opened->id, u"go on"_s, {}, HeadlessSessions::Turn::desk));
    ASSERT_TRUE(waitUntil([&] { return opened->finishedTurn; }));
    EXPECT_EQ(StubPrograms::recordedArguments(m_stubs.root() + u"/arguments"_s).sliced(12),
              (QStringList{u"--resume"_s, saved}));
    EXPECT_EQ(opened->events.at(600).seq, 601);

    // Shown while it runs: showing it again only points at it.
    ASSERT_TRUE(m_sessions.show(saved, std::nullopt, checkout() + u"/"_s));
    EXPECT_EQ(m_sessions.session(checkout()), opened);
    // Once it ended, showing reads the transcript afresh, which is gone now.
    const QString endedID = opened->id;
    m_sessions.end(endedID);
    ASSERT_TRUE(waitUntil([&] { return opened->status == Status::ended; }));
    EXPECT_EQ(m_sessions.show(saved, std::nullopt, checkout()).error().message,
              u"That conversation isn't on this computer any more."_s);
    EXPECT_EQ(m_sessions.sessionWithID(endedID), nullptr);
    EXPECT_EQ(m_sessions.session(checkout()), nullptr) << "the shown session was dropped";

    // A hand-off does not revive an ended agent: it starts a session and shows it.
    ASSERT_TRUE(m_sessions.handOff(u"Take this over"_s, checkout()));
    const HeadlessSession* handed = m_sessions.session(checkout());
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->title, u"Take this over"_s);
    EXPECT_TRUE(handed->deskTurn);
    // Asked for a new conversation: the chat shows nothing, not the newest
    // session, until a message starts one.
    m_sessions.forgetShown(checkout());
    EXPECT_TRUE(m_sessions.hasShown(checkout()));
    EXPECT_EQ(m_sessions.session(checkout()), nullptr);
    m_sessions.end(handed->id);
    ASSERT_TRUE(waitUntil([&] { return handed->status == Status::ended; }));
}

TEST_F(HeadlessSessionsTest, ConversationsOnATerminalAgentAreNotResumed)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    const QString resumed = u"aaaaaaaa-1111-4222-8333-444444444444"_s;
    const QString written = u"bbbbbbbb-1111-4222-8333-444444444444"_s;
    const QString terminalMessage =
        u"That conversation is going on in Claude's terminal on this computer. End it there first, or start a new one."_s;
    const QDateTime startedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    m_terminals.insert(checkout(), {.running = true, .startedAt = startedAt, .resuming = resumed});
    saveWorkIn(checkout(), written);

    EXPECT_EQ(m_sessions.start(u"go"_s, resumed, {}, HeadlessSessions::Turn::desk, checkout()).error().message,
              terminalMessage)
        << "started to resume it, unchanged since";
    EXPECT_EQ(m_sessions.start(u"go"_s, written, {}, HeadlessSessions::Turn::desk, checkout()).error().message,
              terminalMessage)
        << "written since the terminal started";
    EXPECT_FALSE(QFile::exists(m_stubs.root() + u"/arguments"_s)) << "nothing was started";
    EXPECT_EQ(m_sessions.terminalConversation(checkout()), written);

    // An opened conversation whose terminal agent started since refuses the
    // next message and launches nothing.
    m_terminals[checkout()].running = false;
    const auto opened = m_sessions.openConversation(written, std::nullopt, checkout());
    ASSERT_TRUE(opened);
    m_terminals[checkout()].running = true;
    EXPECT_EQ(m_sessions.sendMessage(*opened, u"more"_s, {}, HeadlessSessions::Turn::desk).error().message,
              terminalMessage);
    EXPECT_FALSE(m_sessions.sessionWithID(*opened)->process);

    m_terminals[checkout()].agent = CodingAgent::codex;
    EXPECT_EQ(m_sessions.terminalConversation(checkout()), std::nullopt) << "Codex holds no Claude conversation";
    m_terminals[checkout()] = {.running = false};
    EXPECT_TRUE(m_sessions.sendMessage(*opened, u"more"_s, {}, HeadlessSessions::Turn::desk));
    m_sessions.end(*opened);
    ASSERT_TRUE(waitUntil([&] { return m_sessions.sessionWithID(*opened)->status == Status::ended; }));
}

TEST_F(HeadlessSessionsTest, ConversationsOnAnotherWorktreesTerminalAreNotResumed)
{
    const QString feature = m_folder.filePath(u"feature"_s);
    makeRepository();
    git({u"worktree"_s, u"add"_s, u"-q"_s, feature});
    const QString conversation = u"cccccccc-1111-4222-8333-444444444444"_s;
    saveWorkIn(feature, conversation);
    m_terminals.insert(feature, {.running = true, .startedAt = QDateTime::currentDateTimeUtc().addSecs(-60)});

    EXPECT_EQ(m_sessions.conversationElsewhere(conversation, checkout()), feature);
    EXPECT_EQ(m_sessions.conversationElsewhere(conversation, feature), std::nullopt) << "its own worktree";
    EXPECT_EQ(m_sessions.start(u"go"_s, conversation, {}, HeadlessSessions::Turn::desk, checkout()).error().message,
              u"That conversation is going on in feature on this computer. End it there first, or start a new one."_s);
}

TEST(HeadlessSessionTest, AgentFolderGoesFirstOnTheSearchPath)
{
    QProcessEnvironment inherited;
    inherited.insert(u"PATH"_s, u"/usr/bin"_s);
    EXPECT_EQ(HeadlessSessions::agentEnvironment(inherited, u"/opt/bin/claude"_s, u"/w"_s).value(u"PATH"_s),
              u"/opt/bin:/usr/bin"_s);
    EXPECT_EQ(HeadlessSessions::agentEnvironment({}, u"/opt/bin/claude"_s, u"/w"_s).value(u"PATH"_s),
              u"/opt/bin:/usr/bin:/bin:/usr/sbin:/sbin"_s);
    EXPECT_EQ(HeadlessSessions::agentEnvironment(inherited, std::nullopt, u"/w"_s).value(u"PATH"_s), u"/usr/bin"_s);
}

TEST(HeadlessSessionTest, EventsAreNumberedOnPastTheOnesDropped)
{
    HeadlessSession session{.id = u"s"_s};
    for (int i = 0; i < 3001; ++i)
        session.record(AgentEvent{.kind = Kind::claude});
    ASSERT_EQ(session.events.size(), 3000);
    EXPECT_EQ(session.events.first().seq, 2);
    EXPECT_EQ(session.events.last().seq, 3001);
    EXPECT_EQ(session.record(AgentEvent{.kind = Kind::note}).seq, 3002);
}

} // namespace
