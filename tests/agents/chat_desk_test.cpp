/*
 * Drives a ChatDesk from its composer to the agent and back, over headless sessions whose agent is
 * a stub script. A test prepares the stub's reply, fills in a draft and files, sends, and waits
 * for the result to arrive through the event loop. It then checks the desk's own state and, where
 * the wire matters, the exact bytes the stub received. The reply has to be in place before the
 * send, because the stub plays it back as soon as it has read the message.
 */
#include "agents/chat_desk_fixture.h"
#include "agents/handed_agent.h"
#include "support/wait_until.h"

#include <QFileInfo>
#include <QImage>

using namespace Qt::StringLiterals;

namespace {

using namespace headless_fixture;

// Three requests on a line each: two for tools that an approval can settle, and one that carries
// questions and needs an answer of its own. The request ids tell the answers apart later.
const QByteArray deskAsksTwiceThenQuestions =
    R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make"}}})"
    "\n"
    R"({"type":"control_request","request_id":"req-2","request":{"subtype":"can_use_tool","tool_name":"Edit","tool_use_id":"toolu_2","input":{"file_path":"a.c"}}})"
    "\n"
    R"({"type":"control_request","request_id":"req-3","request":{"subtype":"can_use_tool","tool_name":"AskUserQuestion","tool_use_id":"toolu_3","input":{"questions":[{"question":"Ship it?","options":[{"label":"Yes"},{"label":"No"}]}]}}})"
    "\n";

using ChatDeskTest = ChatDeskFixture;

TEST_F(ChatDeskTest, AMessageWithFilesStartsTheShownSessionAndPicturesGoAsPictures)
{
    // The result line ends the turn, which is what lets the session reach idle further down.
    reply(1, initLine + R"({"type":"result","subtype":"success","is_error":false,"result":"Seen."})"
                        "\n");
    const auto chat = desk(checkout());
    EXPECT_FALSE(chat->canSend());
    chat->setDraft(u"  \n "_s);
    EXPECT_FALSE(chat->canSend()) << "blanks are nothing to send";
    // A send with only blanks has to do nothing. If it did go out, the comparison of received()
    // below would find a second message.
    chat->send();

    const QString picture = written(u"shot.png"_s, pngBytes());
    // The content decides what counts as a picture, not the name: this file holds plain text, so
    // it is expected as a path in the message text, while shot.png travels as base64 data.
    const QString notes = written(u"notes.png"_s, "only text, named as a picture");
    // The same picture is given twice, at both ends of the list, and keeps its first place.
    chat->attach({picture, notes, picture});
    EXPECT_EQ(chat->attachments(), (QStringList{picture, notes})) << "each file once";
    ASSERT_TRUE(chat->canSend()) << "files alone can be sent";
    chat->setDraft(u"  What is wrong here?\n"_s);
    sendAndSettle(*chat);
    ASSERT_FALSE(chat->problem()) << chat->problem()->toStdString();
    EXPECT_TRUE(chat->attachments().isEmpty());

    const HeadlessSession* session = chat->session();
    ASSERT_TRUE(session) << "the new session is the one shown";
    EXPECT_TRUE(m_sessions.hasShown(checkout()));
    ASSERT_TRUE(waitUntil([&] { return session->status == AgentSessionStatus::idle; }));
    // The comparison is byte for byte, so it also fixes the order: keys are sorted by name, as Qt
    // writes JSON objects, and the picture comes before the text. The blanks around the draft are
    // trimmed, and the line break that ended it is gone.
    EXPECT_EQ(
        received(),
        R"({"message":{"content":[{"source":{"data":")" + pngBytes().toBase64() +
            R"(","media_type":"image/png","type":"base64"},"type":"image"},{"text":"What is wrong here?\n\nAttached files:\n- )" +
            notes.toUtf8() +
            R"(","type":"text"}],"role":"user"},"type":"user"})"
            "\n");
    // The conversation shows both files by name alone, whichever way they were sent.
    EXPECT_EQ(session->events.first().text, u"What is wrong here?\n\U0001F4CE shot.png\n\U0001F4CE notes.png"_s);
}

// The desk is opened on a folder that was never made, so the session cannot start. The draft and
// the files must survive this, or the user would have to write the message again.
TEST_F(ChatDeskTest, AFailedSendKeepsTheMessageAndTheFiles)
{
    const auto chat = desk(m_folder.filePath(u"gone"_s));
    const QString file = written(u"a.txt"_s, "a");
    chat->attach({file});
    chat->setDraft(u"Hello"_s);
    chat->send();
    ASSERT_TRUE(waitUntil([&] { return chat->problem().has_value(); }));
    EXPECT_EQ(*chat->problem(), u"The folder "_s + m_folder.filePath(u"gone"_s) + u" isn't there any more."_s);
    EXPECT_EQ(chat->draft(), u"Hello"_s);
    EXPECT_EQ(chat->attachments(), QStringList{file});
}

TEST_F(ChatDeskTest, ApprovalsAnswerTheirOwnRequestAndAllowingTheRepositoryLetsTheWaitingOnesThrough)
{
    makeRepository();
    reply(1, initLine + deskAsksTwiceThenQuestions);
    const auto chat = desk(checkout());
    chat->setDraft(u"Build it"_s);
    sendAndSettle(*chat);
    // The requests arrive one after another. Waiting for all three keeps the answers below from
    // racing with requests still on their way.
    ASSERT_TRUE(waitUntil([&] { return chat->session() && chat->session()->pendingAsks().size() == 3; }));
    // Returns a copy of the oldest waiting request, so an event taken from it stays usable after
    // the session has dropped that request.
    const auto firstAsk = [&]() -> std::optional<AgentEvent> {
        const QList<AgentEvent> asks = chat->session()->pendingAsks();
        return asks.isEmpty() ? std::nullopt : std::optional(asks.first());
    };
    EXPECT_EQ(firstAsk()->request, u"req-1"_s);
    EXPECT_EQ(ChatDesk::repositoryName(checkout()), QFileInfo(checkout()).fileName());

    // A stale card's answer reaches nobody and says so.
    const AgentEvent first = *firstAsk();
    // Denying req-1 takes it off the waiting list and req-2 moves up. The second answer still
    // carries req-1, so it must not fall through to req-2, which is now first.
    chat->answerApproval(first, Approval::deny);
    EXPECT_EQ(firstAsk()->request, u"req-2"_s);
    chat->answerApproval(first, Approval::allow);
    EXPECT_EQ(chat->problem(), u"Claude isn't waiting on that any more."_s);

    // Allowing the repository answers the waiting req-2 without a click. Of the three requests one
    // was denied and one is now allowed, which leaves only the questions.
    chat->setAllowedHere(true);
    EXPECT_TRUE(chat->allowedHere());
    ASSERT_EQ(chat->session()->pendingAsks().size(), 1);
    EXPECT_TRUE(firstAsk()->questions) << "questions stay for their card";

    // No value means the user closed the questions without choosing. The agent still gets a
    // denial, so it isn't left waiting.
    chat->answerQuestion(*firstAsk(), std::nullopt);
    EXPECT_FALSE(firstAsk());
    // Four lines are the message and one answer for each of the three requests. The stale answer
    // to req-1 adds none.
    ASSERT_TRUE(waitUntil([&] { return received().count('\n') == 4; }));
    // Everything after the first line break is the answers, as the first line is the user's
    // message. An allowed request gets its own input back as updatedInput.
    EXPECT_EQ(
        received().sliced(received().indexOf('\n') + 1),
        QByteArray(
            R"({"response":{"request_id":"req-1","response":{"behavior":"deny","message":"Denied."},"subtype":"success"},"type":"control_response"})"
            "\n"
            R"({"response":{"request_id":"req-2","response":{"behavior":"allow","updatedInput":{"file_path":"a.c"}},"subtype":"success"},"type":"control_response"})"
            "\n"
            R"({"response":{"request_id":"req-3","response":{"behavior":"deny","message":"Not answered."},"subtype":"success"},"type":"control_response"})"
            "\n"));

    // Taking the permission back must show at once, without a new desk.
    chat->setAllowedHere(false);
    EXPECT_FALSE(chat->allowedHere());
}

TEST_F(ChatDeskTest, ATaskHandedToTheChatStartsTheShownSessionAndIsTakenOnceHeard)
{
    // The reply has no result line, so the hand-over has to count as taken from the first thing
    // heard and not from the end of the turn.
    reply(1, initLine);
    // Asks for the chat in both ways at once, through inChat here and preferred below, so only the
    // choice of agent can turn it down.
    const TaskHandover::AgentStart codex{.folder = checkout(), .agent = CodingAgent::codex, .inChat = true};
    EXPECT_FALSE(HandedAgent::usesChat(m_terminalAgents, {.sessions = &m_sessions, .preferred = true}, codex))
        << "Codex has no chat";
    TaskHandover::AgentStart task{.folder = checkout(), .prompt = u"Fix the tiles"_s};
    // Neither the task nor the pane asks for a chat here, so the terminal is used. Either one
    // alone is enough, as the next two checks show.
    EXPECT_FALSE(HandedAgent::usesChat(m_terminalAgents, {.sessions = &m_sessions}, task));
    EXPECT_TRUE(HandedAgent::usesChat(m_terminalAgents, {.sessions = &m_sessions, .preferred = true}, task))
        << "the pane shows a chat";
    task.inChat = true;
    ASSERT_TRUE(HandedAgent::usesChat(m_terminalAgents, {.sessions = &m_sessions}, task));

    bool taken = false;
    HandedAgent::start(m_terminalAgents, {.sessions = &m_sessions}, task, [&taken] { taken = true; });
    // The session is there as soon as start returns, while the callback comes later, once the
    // agent has been heard.
    const HeadlessSession* session = m_sessions.session(checkout());
    ASSERT_TRUE(session) << "the chat shows the task's session";
    EXPECT_EQ(session->title, u"Fix the tiles"_s);
    EXPECT_FALSE(m_terminalAgents.session(checkout())) << "no terminal agent was started";
    ASSERT_TRUE(waitUntil([&] { return taken; }));
    EXPECT_TRUE(session->lastHeard);
    EXPECT_EQ(received(), QByteArray(R"({"message":{"content":"Fix the tiles","role":"user"},"type":"user"})"
                                     "\n"));

    // A chat that cannot start says why and lets the hand-over end.
    QString why;
    bool ended = false;
    // This folder does not exist. Both callbacks run before start returns, which is why the checks
    // below need no wait: failed gets the reason, and the hand-over callback still runs so that
    // the task doesn't stay pending.
    HandedAgent::start(
        m_terminalAgents, {.sessions = &m_sessions, .failed = [&why](const QString& message) { why = message; }},
        {.folder = m_folder.filePath(u"gone"_s), .prompt = u"Fix it"_s, .inChat = true}, [&ended] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_EQ(why, u"The folder "_s + m_folder.filePath(u"gone"_s) + u" isn't there any more."_s);
}

TEST_F(ChatDeskTest, AnAgentThatDiesWhileAskingLeavesTheChatFreeForTheNextMessage)
{
    // Replaces the replaying agent with one that reads a single message, asks its three things,
    // complains on stderr and exits with 3 without waiting for answers.
    m_stubs.addAgent(u"claude"_s, "IFS= read -r line\n"
                                  "printf '%s\\n' \"$line\" >> \"$d/stdin\"\n"
                                  "cat \"$d/reply1\"\n"
                                  "echo 'out of memory' >&2\n"
                                  "exit 3\n");
    reply(1, initLine + deskAsksTwiceThenQuestions);
    const auto chat = desk(checkout());
    chat->setDraft(u"Build it"_s);
    sendAndSettle(*chat);
    ASSERT_TRUE(chat->session());
    ASSERT_TRUE(waitUntil([&] { return chat->session()->status == AgentSessionStatus::ended; }));
    EXPECT_TRUE(chat->session()->pendingAsks().isEmpty()) << "no card waits on an agent that is gone";
    // The agent's last words on stderr stand just before the closing event, hence the second place
    // from the end.
    EXPECT_EQ(chat->session()->events.at(chat->session()->events.size() - 2).text, u"out of memory"_s);
    EXPECT_TRUE(std::ranges::any_of(chat->session()->events, [](const AgentEvent& event) {
        return event.kind == AgentEvent::Kind::ask;
    })) << "the conversation so far is kept";
}

TEST_F(ChatDeskTest, AMessageForTheTerminalsConversationEmptiesTheComposerAndComesBackWhenItCannotGo)
{
    // The chat shows a saved conversation that the checkout's terminal agent
    // has been working on since: the message takes it over from there.
    const QString conversation = u"bbbbbbbb-1111-4222-8333-444444444444"_s;
    // The same conversation id is used for the saved work, the opened session and the running
    // terminal. That match is what makes the message a takeover instead of a plain send.
    saveWorkIn(checkout(), conversation);
    const auto opened = m_sessions.openConversation(conversation, u"Tiles"_s, checkout());
    ASSERT_TRUE(opened);
    m_sessions.setShown(checkout(), *opened);
    m_terminals.insert(
        checkout(),
        {.running = true, .startedAt = QDateTime::currentDateTimeUtc().addSecs(-60), .resuming = conversation});
    const auto chat = desk(checkout());
    const QString file = written(u"log.txt"_s, "log");
    chat->attach({file});
    chat->setDraft(u"Go on"_s);
    // The empty composer is only a passing state, as the text is back by the time the problem is
    // set. Collecting the draft at each change is the way to see it.
    QStringList drafts;
    QObject::connect(chat.get(), &ChatDesk::changed, chat.get(), [&] { drafts << chat->draft(); });
    chat->send();
    ASSERT_TRUE(waitUntil([&] { return chat->problem().has_value(); }));
    EXPECT_TRUE(drafts.contains(QString())) << "the composer empties at once";
    // The terminal here is a stand-in that never ends, so the conversation
    // cannot be taken over: the message and its file come back.
    EXPECT_EQ(*chat->problem(), u"That conversation is going on in Claude's terminal on this computer. End it there first, "
                                u"or start a new one."_s);
    EXPECT_EQ(chat->draft(), u"Go on"_s);
    EXPECT_EQ(chat->attachments(), QStringList{file});
    EXPECT_FALSE(QFile::exists(m_stubs.root() + u"/stdin"_s)) << "nothing reached an agent";
}

TEST_F(ChatDeskTest, PastedPicturesLiveInAPrivateFolderThatGoesWithTheDesk)
{
    // Lives outside the block so that the path can still be checked after the desk is destroyed.
    QString folder;
    {
        const auto chat = desk(checkout());
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::green);
        const std::optional<QString> pasted = chat->pastePicture(image);
        ASSERT_TRUE(pasted);
        EXPECT_EQ(chat->attachments(), QStringList{*pasted});
        EXPECT_TRUE(QFileInfo(*pasted).fileName().startsWith(u"Pasted picture "_s));
        EXPECT_EQ(QImage(*pasted).size(), QSize(10, 10));
        folder = chat->pictures().folder();
        EXPECT_EQ(QFileInfo(*pasted).path(), folder);
        // Masks out the owner's bits, so the check fails if group or others have even one right to
        // the folder.
        EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions{})
            << "only the user reaches the pictures";
        // The same picture pasted again gets a file of its own, unlike a path attached twice,
        // which is kept once.
        const std::optional<QString> second = chat->pastePicture(image);
        ASSERT_TRUE(second);
        EXPECT_NE(*second, *pasted);
        EXPECT_EQ(QFileInfo(*second).path(), folder);
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "removed when the chat goes";
}

} // namespace
