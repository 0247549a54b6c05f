// The WebCrypto phone drives a headless agent session on the stand-in
// backend's channel: it starts the stand-in agent in an offered checkout,
// reads its events, answers its permission request, sends, interrupts and
// ends, lists sessions and saved conversations, and hands the bench's tasks
// to agents. Every reply and every pushed event is sealed here and opened by
// the phone.

#include "relay/phone_peer.h"
#include "relay/relay_channel_fixture.h"

#include "agents/headless_sessions_fixture.h"
#include "bench/phone_agent_link.h"
#include "code/workspace/code_workspace.h"
#include "model/bench_fixture.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

using namespace MacLink;
using namespace Qt::StringLiterals;
using namespace headless_fixture;

namespace {

class PhoneAgentsOverTheChannel : public RelayOverTheChannel, protected StubHeadlessAgent {
protected:
    void SetUp() override
    {
        RelayOverTheChannel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!m_phone.start())
            GTEST_SKIP() << "node is not on PATH";
        makeRepository();
        m_offered = {.id = checkout(), .name = u"app"_s, .branch = u"main"_s, .place = u"~/app"_s, .isMain = true};
        startRelay([](const ApprovalAsk&, std::function<void(bool)> answer) { answer(false); }, {m_offered});
        if (HasFatalFailure())
            return;
        // Allowed as pairing would leave it: its keys, held by this computer.
        const QJsonObject device =
            m_phone.ask({{u"cmd"_s, u"init"_s},
                         {u"macKey"_s, QString::fromLatin1(agreement.publicKey().x963().toBase64())},
                         {u"macId"_s, relayComputerID}});
        devices->setDevices({RelayDevices::Device{.id = device[u"deviceId"_s].toString(),
                                                  .name = u"Ann's phone"_s,
                                                  .kind = u"phone"_s,
                                                  .key = device[u"key"_s].toString(),
                                                  .added = QDateTime::currentDateTimeUtc(),
                                                  .agreementKey = device[u"agreementKey"_s].toString()}});
        link({});
    }

    // The sessions behind the relay, hand-offs timed so.
    void link(PhoneHandOff::Timing timing)
    {
        // The link going away takes the sessions from the relay: first the old, then the new.
        m_link.reset();
        m_link = std::make_unique<PhoneAgentLink>(m_sessions, *relay, m_folder.path(), *m_context,
                                                  PhoneHandOff::Bench{.startHandover =
                                                                          [this](Project& project, ProjectTask& task) {
                                                                              m_handedOver << task.title();
                                                                              if (m_window)
                                                                                  m_window(project, task);
                                                                          },
                                                                      .askForSync = [this] { ++m_syncsAsked; }},
                                                  timing);
    }

    // What the phone reads in the computer's answer to `op` with `record`.
    QJsonValue ask(Op op, const QJsonObject& record)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        send(m_phone.sends({{u"cmd"_s, u"send"_s},
                            {u"id"_s, id},
                            {u"op"_s, enumName(op)},
                            {u"payload"_s, QString::fromUtf8(QJsonDocument(record).toJson())},
                            {u"seal"_s, true},
                            {u"sign"_s, true},
                            {u"ts"_s, QDateTime::currentMSecsSinceEpoch()}}));
        return opened(awaitReply(id));
    }

    QJsonValue opened(const QJsonArray& parts)
    {
        const QByteArray payload =
            m_phone.ask({{u"cmd"_s, u"open"_s}, {u"envelopes"_s, parts}})[u"payload"_s].toString().toUtf8();
        const QJsonDocument document = QJsonDocument::fromJson(payload);
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }

    // The refusal's sentence, or nothing when the answer was no refusal.
    static QString refusal(const QJsonValue& answer) { return answer[u"error"_s].toString(); }

    // Every event pushed to the phone so far, each message opened by it.
    QJsonArray pushedEvents()
    {
        QMap<QString, QJsonArray> messages;
        QStringList order;
        for (const auto& [event, payload] : phoneHeard)
            if (event == u"session") {
                const QString id = payload[u"id"_s].toString();
                if (!messages.contains(id))
                    order << id;
                messages[id].append(payload);
            }
        QJsonArray events;
        for (const QString& id : order)
            events.append(opened(messages[id]));
        return events;
    }

    const HeadlessSession* session(const QString& id) const { return m_sessions.sessionWithID(id); }

    // A task of a project linked to acme/App, on `branch` when given.
    ProjectTask* task(const QString& title, TaskColumn column, const std::optional<QString>& branch)
    {
        if (!m_project) {
            m_project =
                m_context->insert(ModelObject::make<Project>(u"App"_s, nullptr, Stage::building, QString(),
                                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
            m_project->setRemote(
                m_context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"App"_s, QString(), Provider::github)));
        }
        ProjectTask* made =
            m_context->insert(ModelObject::make<ProjectTask>(title, QString(), column, Priority::medium, NextKind::doIt,
                                                             std::nullopt, QDateTime::currentDateTimeUtc(), 1.0));
        made->setProject(m_project);
        made->setBranchName(branch);
        return made;
    }

    static QString taskID(const ProjectTask& task) { return task.id().toString(QUuid::WithoutBraces); }

    PhonePeer m_phone;
    Checkout m_offered;
    HeadlessSessions m_sessions{host()};
    std::unique_ptr<ModelContext> m_context = openBench();
    Project* m_project = nullptr;
    // What the window does when a task is handed over in it.
    std::function<void(Project&, ProjectTask&)> m_window;
    QStringList m_handedOver;
    int m_syncsAsked = 0;
    std::unique_ptr<PhoneAgentLink> m_link;
};

const QByteArray asksToRunMake =
    R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"make"}}]}})"
    "\n"
    R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make"}}})"
    "\n";
const QByteArray finishesTheTurn = R"({"type":"result","subtype":"success","is_error":false,"result":"Built."})"
                                   "\n";

} // namespace

TEST_F(PhoneAgentsOverTheChannel, ThePhoneRunsASessionFromStartToEnd)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, initLine + asksToRunMake);
    reply(2, finishesTheTurn);

    const QJsonValue started =
        ask(Op::startSession, {{u"checkout"_s, checkout()}, {u"prompt"_s, u"  Fix the build "_s}});
    const QString id = started[u"session"_s].toString();
    ASSERT_TRUE(session(id)) << refusal(started).toStdString();
    EXPECT_EQ(session(id)->title, u"Fix the build"_s) << "the chat view's registry holds the phone's session";
    ASSERT_TRUE(waitUntil([&] { return statusIs(session(id), Status::waiting); }));

    const QJsonArray asked = ask(Op::sessionEvents, {{u"session"_s, id}, {u"after"_s, 0}}).toArray();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first()[u"kind"_s], u"you"_s);
    EXPECT_EQ(asked.first()[u"text"_s], u"Fix the build"_s);
    const auto ask = std::ranges::find_if(asked, [](const QJsonValue& event) { return event[u"kind"_s] == u"ask"_s; });
    ASSERT_NE(ask, asked.end());
    EXPECT_EQ((*ask)[u"request"_s], u"req-1"_s);

    EXPECT_EQ(this->ask(Op::answer, {{u"session"_s, id}, {u"request"_s, u"req-1"_s}, {u"allow"_s, true}}),
              QJsonObject());
    EXPECT_EQ(refusal(this->ask(Op::answer, {{u"session"_s, id}, {u"request"_s, u"req-1"_s}, {u"allow"_s, true}})),
              u"Claude isn't waiting on that any more."_s);
    ASSERT_TRUE(waitUntil([&] { return statusIs(session(id), Status::idle); }));
    const qint64 seen = asked.last()[u"seq"_s].toInteger();
    const QJsonArray since = this->ask(Op::sessionEvents, {{u"session"_s, id}, {u"after"_s, seen}}).toArray();
    ASSERT_FALSE(since.isEmpty());
    EXPECT_EQ(since.first()[u"seq"_s].toInteger(), seen + 1) << "only what the phone has not seen";
    EXPECT_EQ(since.first()[u"kind"_s], u"answered"_s);

    // A blank message sends nothing; a real one reaches the agent.
    const QByteArray before = received();
    EXPECT_EQ(this->ask(Op::sendMessage, {{u"session"_s, id}, {u"text"_s, u" \n "_s}}), QJsonObject());
    EXPECT_EQ(this->ask(Op::sendMessage, {{u"session"_s, id}, {u"text"_s, u"Now test it"_s}}), QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return received().size() > before.size(); }));
    EXPECT_EQ(received().sliced(before.size()), R"({"message":{"content":"Now test it","role":"user"},"type":"user"})"
                                                "\n");

    // Files attached on the phone land on this computer: a picture reaches
    // the agent as a picture, any other file as its path with the turn.
    const QByteArray beforeFile = received();
    QImage dot(4, 3, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && dot.save(&pngBuffer, "PNG"));
    const QString pngData = QString::fromLatin1(png.toBase64());
    const QJsonArray files{QJsonObject{{u"name"_s, u"notes.txt"_s}, {u"data"_s, u"aGVsbG8="_s}},
                           QJsonObject{{u"name"_s, u"screen.png"_s}, {u"data"_s, pngData}}};
    EXPECT_EQ(this->ask(Op::sendMessage, {{u"session"_s, id}, {u"text"_s, u"And this"_s}, {u"attachments"_s, files}}),
              QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return received().size() > beforeFile.size(); }));
    const QByteArray line = received().sliced(beforeFile.size());
    const QJsonArray content = QJsonDocument::fromJson(line)[u"message"_s][u"content"_s].toArray();
    ASSERT_EQ(content.size(), 2) << line.toStdString();
    EXPECT_EQ(content[0], (QJsonObject{{u"type"_s, u"image"_s},
                                       {u"source"_s, QJsonObject{{u"type"_s, u"base64"_s},
                                                                 {u"media_type"_s, u"image/png"_s},
                                                                 {u"data"_s, pngData}}}}));
    const QString turn = content[1][u"text"_s].toString();
    static const QRegularExpression landedPath(u"^- (/.*/From the phone/.*/notes\\.txt)$"_s,
                                               QRegularExpression::MultilineOption);
    QFile landed(landedPath.match(turn).captured(1));
    ASSERT_TRUE(landed.open(QIODevice::ReadOnly)) << turn.toStdString();
    EXPECT_EQ(landed.readAll(), "hello");
    QDir(QFileInfo(landed).absolutePath()).removeRecursively();
    EXPECT_EQ(turn, u"And this\n\nAttached files:\n- "_s + landed.fileName()) << "the picture goes as no path";

    EXPECT_EQ(this->ask(Op::interrupt, {{u"session"_s, id}}), QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return received().contains(R"("subtype":"interrupt")"); }));

    EXPECT_EQ(this->ask(Op::endSession, {{u"session"_s, id}}), QJsonObject());
    ASSERT_TRUE(waitUntil([&] { return statusIs(session(id), Status::ended); }));
    // Listing reads no request record, whatever the phone sends.
    const QJsonArray listed = this->ask(Op::sessions, {{u"junk"_s, 1}}).toArray();
    ASSERT_EQ(listed.size(), 1) << "an ended session stays listed";
    EXPECT_EQ(listed.first()[u"id"_s], id);
    EXPECT_EQ(listed.first()[u"checkout"_s], checkout());
    EXPECT_EQ(listed.first()[u"status"_s], u"ended"_s);

    // Every event was pushed as it was recorded, in order, and opens on the phone.
    const QJsonArray all = this->ask(Op::sessionEvents, {{u"session"_s, id}, {u"after"_s, 0}}).toArray();
    ASSERT_TRUE(waitUntil([&] { return pushedEvents().size() == all.size(); }));
    EXPECT_EQ(pushedEvents(), all);
}

TEST_F(PhoneAgentsOverTheChannel, SavedConversationsAreListedAndOpenedOnce)
{
    const QString conversation = u"3f0c9b2a-7d4e-4a1b-8c6f-5e2d1a0b9c8d"_s;
    saveConversation(conversation, 2);
    // Written later, on another branch: listed after the checkout's branch, naming its own.
    QFile other(ClaudeHistory::projectFolder(checkout(), m_folder.path()) +
                u"/5d1e2f3a-4b5c-4d6e-8f7a-9b0c1d2e3f4a.jsonl"_s);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(R"({"type":"user","message":{"content":"Other work"},"cwd":")" + checkout().toUtf8() +
                R"(","gitBranch":"feature/x"})"
                "\n");
    other.close();

    const QJsonArray history = ask(Op::history, {{u"checkout"_s, checkout()}}).toArray();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0][u"id"_s], conversation);
    EXPECT_EQ(history[0][u"turns"_s], 2);
    EXPECT_FALSE(history[0].toObject().contains(u"branch"_s));
    EXPECT_EQ(history[1][u"title"_s], u"Other work"_s);
    EXPECT_EQ(history[1][u"branch"_s], u"feature/x"_s);

    const QJsonObject open{{u"checkout"_s, checkout()}, {u"conversation"_s, conversation}};
    const QString first = ask(Op::openConversation, open)[u"session"_s].toString();
    ASSERT_TRUE(session(first));
    EXPECT_EQ(ask(Op::openConversation, open)[u"session"_s].toString(), first);
    EXPECT_FALSE(session(first)->process) << "no agent runs until the first message";
}

TEST_F(PhoneAgentsOverTheChannel, RequestsThatCannotBeServedAreRefusedWithTheirSentence)
{
    const QString elsewhere = m_folder.filePath(u"elsewhere"_s);
    const struct {
        const char* name;
        Op op;
        QJsonObject record;
        QString refusal;
    } cases[] = {
        {"a checkout not offered",
         Op::startSession,
         {{u"checkout"_s, elsewhere}, {u"prompt"_s, u"Go"_s}},
         RequestDispatcher::notOffered()},
        {"history of a checkout not offered",
         Op::history,
         {{u"checkout"_s, elsewhere}},
         RequestDispatcher::notOffered()},
        {"a blank prompt",
         Op::startSession,
         {{u"checkout"_s, checkout()}, {u"prompt"_s, u" \n"_s}},
         u"Tell Claude what to do first."_s},
        {"a resume id that is no conversation",
         Op::startSession,
         {{u"checkout"_s, checkout()}, {u"prompt"_s, u"Go"_s}, {u"resume"_s, u"../x"_s}},
         u"That isn't a conversation Claude saved."_s},
        {"a conversation that is not saved",
         Op::openConversation,
         {{u"checkout"_s, checkout()}, {u"conversation"_s, u"3f0c9b2a-7d4e-4a1b-8c6f-5e2d1a0b9c8e"_s}},
         u"That conversation isn't on this computer any more."_s},
        {"events of an unknown session",
         Op::sessionEvents,
         {{u"session"_s, u"nope"_s}, {u"after"_s, 0}},
         HeadlessSessions::unknownSession()},
        {"a message to an unknown session",
         Op::sendMessage,
         {{u"session"_s, u"nope"_s}, {u"text"_s, u"Hi"_s}},
         HeadlessSessions::unknownSession()},
        {"an answer to an unknown session",
         Op::answer,
         {{u"session"_s, u"nope"_s}, {u"request"_s, u"r"_s}, {u"allow"_s, false}},
         HeadlessSessions::unknownSession()},
        {"interrupting an unknown session",
         Op::interrupt,
         {{u"session"_s, u"nope"_s}},
         HeadlessSessions::unknownSession()},
        {"ending an unknown session", Op::endSession, {{u"session"_s, u"nope"_s}}, HeadlessSessions::unknownSession()},
    };
    for (const auto& row : cases)
        EXPECT_EQ(refusal(ask(row.op, row.record)), row.refusal) << row.name;

    const struct {
        const char* name;
        Op op;
        QJsonObject record;
    } unreadable[] = {
        {"a prompt that is no text", Op::startSession, {{u"checkout"_s, checkout()}, {u"prompt"_s, 7}}},
        {"no prompt", Op::startSession, {{u"checkout"_s, checkout()}}},
        {"a count that is text", Op::sessionEvents, {{u"session"_s, u"nope"_s}, {u"after"_s, u"0"_s}}},
        {"an answer without allow", Op::answer, {{u"session"_s, u"nope"_s}, {u"request"_s, u"r"_s}}},
        {"answers that are no texts",
         Op::answer,
         {{u"session"_s, u"nope"_s},
          {u"request"_s, u"r"_s},
          {u"allow"_s, true},
          {u"answers"_s, QJsonObject{{u"q"_s, 1}}}}},
        {"a file that is no base64",
         Op::sendMessage,
         {{u"session"_s, u"nope"_s},
          {u"text"_s, u"Hi"_s},
          {u"attachments"_s, QJsonArray{QJsonObject{{u"name"_s, u"a"_s}, {u"data"_s, u"*"_s}}}}}},
    };
    for (const auto& row : unreadable) {
        const QString refused = refusal(ask(row.op, row.record));
        EXPECT_FALSE(refused.isEmpty()) << row.name;
        EXPECT_NE(refused, HeadlessSessions::unknownSession())
            << row.name << ": refused before any session is looked up";
    }
    EXPECT_TRUE(m_sessions.all().isEmpty()) << "no refusal leaves a session behind";
}

TEST_F(PhoneAgentsOverTheChannel, AHandedTaskIsAnsweredWithTheChatSessionHeardSinceTheHandOff)
{
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, initLine);
    // The Code tab lists acme/app on the branch the window checks out.
    checkouts = {{.id = checkout(),
                  .name = u"app"_s,
                  .branch = u"fix/login"_s,
                  .slug = u"ACME/app"_s,
                  .place = u"~/app"_s,
                  .isMain = true}};
    QString started;
    m_window = [&](Project&, ProjectTask& handed) {
        const auto id = m_sessions.start(handed.title(), std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
        ASSERT_TRUE(id);
        m_sessions.setShown(checkout(), *id);
        started = *id;
    };
    const ProjectTask* fix = task(u"Fix the login"_s, TaskColumn::todo, u"fix/login"_s);

    const QJsonValue answer = ask(Op::handToAgent, {{u"task"_s, taskID(*fix).toLower()}});
    EXPECT_EQ(answer, encodeRecord(HandedToAgent{u"fix/login"_s, checkouts.first(), started}))
        << refusal(answer).toStdString();
    EXPECT_EQ(m_handedOver, QStringList{u"Fix the login"_s});
    EXPECT_FALSE(m_context->hasChanges()) << "the hand-off is saved";
    EXPECT_EQ(m_syncsAsked, 0);
}

TEST_F(PhoneAgentsOverTheChannel, AHandOffThatDoesNotShowInTimeSaysWhatItKnows)
{
    link({.lookupWindow = std::chrono::milliseconds(200),
          .lookupPause = std::chrono::milliseconds(20),
          .handOffWindow = std::chrono::milliseconds(300),
          .handOffPause = std::chrono::milliseconds(20)});
    checkouts = {{.id = checkout(),
                  .name = u"app"_s,
                  .branch = u"fix/login"_s,
                  .slug = u"acme/app"_s,
                  .place = u"~/app"_s,
                  .isMain = true}};
    // A chat session of the checkout heard before the hand-off does not count.
    m_stubs.addAgent(u"claude"_s, replayingAgent);
    reply(1, initLine);
    const auto earlier =
        m_sessions.start(u"Earlier work"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
    ASSERT_TRUE(earlier);
    ASSERT_TRUE(waitUntil([&] { return session(*earlier)->lastHeard.has_value(); }));
    // The Code section reports a hand-off that failed in its notice, naming the branch.
    CodeWorkspace window(defaults, Drafts(m_folder.filePath(u"drafts"_s)));
    window.tell(u"Couldn't make a worktree for fix/broken: the disk is full."_s);
    const ProjectTask* broken = task(u"Broken"_s, TaskColumn::todo, u"fix/broken"_s);
    EXPECT_EQ(refusal(ask(Op::handToAgent, {{u"task"_s, taskID(*broken)}})),
              u"Couldn't make a worktree for fix/broken: the disk is full."_s);
    const ProjectTask* named = task(u"Fix the login"_s, TaskColumn::backlog, u"fix/login"_s);
    const ProjectTask* unnamed = task(u"Name me"_s, TaskColumn::doing, std::nullopt);
    const ProjectTask* elsewhere = task(u"Elsewhere"_s, TaskColumn::doing, u"fix/other"_s);

    EXPECT_EQ(ask(Op::handToAgent, {{u"task"_s, taskID(*named)}}),
              encodeRecord(HandedToAgent{u"fix/login"_s, checkouts.first(), std::nullopt}))
        << "the checkout is found, no agent heard";
    EXPECT_EQ(refusal(ask(Op::handToAgent, {{u"task"_s, taskID(*unnamed)}})),
              u"No branch was named for \u201CName me\u201D in time. Look in the Code tab on the computer."_s);
    EXPECT_EQ(
        refusal(ask(Op::handToAgent, {{u"task"_s, taskID(*elsewhere)}})),
        u"The worktree for fix/other wasn't ready in time. It may still come: look in the Code tab on the computer."_s);
    EXPECT_EQ(m_handedOver, (QStringList{u"Broken"_s, u"Fix the login"_s, u"Name me"_s, u"Elsewhere"_s}));
}

TEST_F(PhoneAgentsOverTheChannel, TasksThatCannotBeHandedOverAreRefusedBeforeAnythingStarts)
{
    link({.lookupWindow = std::chrono::milliseconds(200), .lookupPause = std::chrono::milliseconds(20)});
    checkouts = {{.id = checkout(), .name = u"app"_s, .slug = u"acme/app"_s, .place = u"~/app"_s, .isMain = true}};
    const ProjectTask* done = task(u"Shipped"_s, TaskColumn::done, u"fix/a"_s);
    ProjectTask* loose = task(u"Loose"_s, TaskColumn::todo, std::nullopt);
    loose->setProject(nullptr);
    Project* bare = m_context->insert(ModelObject::make<Project>(
        u"Bare"_s, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    ProjectTask* unlinked = task(u"Unlinked"_s, TaskColumn::todo, std::nullopt);
    unlinked->setProject(bare);
    const QString missing = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const struct {
        const char* name;
        QJsonObject request;
        QString refusal;
    } cases[] = {
        {"no task id", {{u"task"_s, u"fix-login"_s}}, u"That isn't a task Tavrin knows."_s},
        {"a task not here, named by the phone",
         {{u"task"_s, missing}, {u"title"_s, u"New one"_s}},
         u"\u201CNew one\u201D hasn't reached this computer yet. Give it a moment to sync, then try again."_s},
        {"a task on no project",
         {{u"task"_s, taskID(*loose)}},
         u"That task hasn't reached this computer yet. Give it a moment to sync, then try again."_s},
        {"a done task", {{u"task"_s, taskID(*done)}, {u"title"_s, u"Old title"_s}}, u"\u201CShipped\u201D is done."_s},
        {"a project without a repository",
         {{u"task"_s, taskID(*unlinked)}},
         u"Bare has no repository. An agent works on a branch of one; connect it on the computer."_s},
    };
    for (const auto& row : cases)
        EXPECT_EQ(refusal(ask(Op::handToAgent, row.request)), row.refusal) << row.name;
    EXPECT_EQ(m_syncsAsked, 2) << "a task not found asks for one sync";

    checkouts.clear();
    const ProjectTask* open = task(u"Open"_s, TaskColumn::todo, std::nullopt);
    EXPECT_EQ(refusal(ask(Op::handToAgent, {{u"task"_s, taskID(*open)}})),
              u"acme/App isn't in the Code tab on this computer. Add its clone there, and an agent can work in it."_s)
        << "the repository as stored";
    EXPECT_TRUE(m_handedOver.isEmpty());
}
