/*
 * Checks the agent pane of the code view, from its decision rules up to agents running in
 * terminals. Two table-driven tests feed plain inputs to the rules and to the share strip without
 * a code view. The first fixture then builds the pane over a repository and links it to headless
 * chat sessions whose agent replays prepared replies, so replies must be written before a message
 * is sent. The second fixture adds a second worktree and starts stub agents through the shared
 * session registry, which it must stop again. Both reach the pane through pane(), which also
 * records each confirmation and answers it with no.
 */
#include "agents/chat_desk.h"
#include "agents/claude_sessions.h"
#include "agents/headless_sessions.h"
#include "agents/headless_sessions_fixture.h"
#include "agents/stub_program.h"
#include "agents/transcript_lines.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "chat/approval_card.h"
#include "chat/chat_composer.h"
#include "chat/chat_transcript.h"
#include "chat/claude_chat_view.h"
#include "code_view_fixture.h"
#include "codeview/agent_pane_header.h"
#include "codeview/agent_pane_rules.h"
#include "codeview/agent_share_strip.h"
#include "codeview/claude_pane.h"
#include "codeview/hand_off_chooser.h"
#include "codeview/mention_chip.h"
#include "codeview/task_choice.h"
#include "platform/defaults_keys.h"
#include "support/render_screens.h"
#include "support/scoped_home.h"
#include "ui/glyph_button.h"
#include "ui/quiet_button.h"
#include "ui/rounded_field.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>
#include <string_view>

namespace {

// Each row gives only the inputs that matter to it and leaves the rest at their defaults, so an
// empty set of inputs means Claude in its terminal, away from the default branch.
TEST(AgentPaneRulesTest, WhatThePaneShows)
{
    using Main = AgentPaneRules::Main;
    // handOffBranch is the branch named by the hand-over offer beside the chat; nullopt means that
    // no offer is made. It is separate from main, because Codex gets the chooser as its main
    // content and no such offer.
    struct Case {
        const char* name;
        AgentPaneRules::Inputs inputs;
        CodingAgent agent;
        Main main;
        std::optional<QString> handOffBranch;
    };
    // Typed as an optional so that the same value serves as the defaultBranch input and as the
    // expected handOffBranch, with no conversion inside the table.
    const std::optional<QString> main = u"main"_s;
    // The rows show which input outranks which. With sessionAgent codex, storedAgent claude and
    // prefersChat set, the result is Codex in its terminal: the session decides the agent, and the
    // agent then overrules the chat preference. On the default branch Codex gets the chooser, but
    // the same inputs with a running session give the terminal.
    const QList<Case> cases = {
        {"Claude in its terminal", {}, CodingAgent::claude, Main::terminal, std::nullopt},
        {"Claude as a chat", {.prefersChat = true}, CodingAgent::claude, Main::chat, std::nullopt},
        {"Codex has no chat",
         {.storedAgent = CodingAgent::codex, .prefersChat = true},
         CodingAgent::codex,
         Main::terminal,
         std::nullopt},
        {"a running session's agent wins over the choice",
         {.sessionAgent = CodingAgent::codex, .storedAgent = CodingAgent::claude, .prefersChat = true},
         CodingAgent::codex,
         Main::terminal,
         std::nullopt},
        {"Claude on the default branch only chats and offers the hand-over",
         {.prefersChat = true, .onDefaultBranch = true, .defaultBranch = main},
         CodingAgent::claude,
         Main::chat,
         main},
        {"Codex on the default branch waits for a task",
         {.storedAgent = CodingAgent::codex, .onDefaultBranch = true, .defaultBranch = main},
         CodingAgent::codex,
         Main::handOffChooser,
         std::nullopt},
        {"a Codex already running there shows its terminal",
         {.sessionAgent = CodingAgent::codex, .onDefaultBranch = true, .defaultBranch = main, .running = true},
         CodingAgent::codex,
         Main::terminal,
         std::nullopt},
        {"a default branch that cannot be told offers no strip",
         {.onDefaultBranch = true},
         CodingAgent::claude,
         Main::terminal,
         std::nullopt},
    };
    // Expectations rather than assertions, so a failing row does not hide the rows after it; the
    // name is what tells the rows apart in the output.
    for (const Case& c : cases) {
        const AgentPaneRules rules = AgentPaneRules::of(c.inputs);
        EXPECT_EQ(rules.currentAgent, c.agent) << c.name;
        EXPECT_EQ(rules.main, c.main) << c.name;
        EXPECT_EQ(rules.handOffBranch, c.handOffBranch) << c.name;
    }
    // No defaultBranch is given here, and the chooser still gets a name to show: chooserBranch
    // falls back to "main", while handOffBranch stays empty in the same situation, as the last row
    // of the table shows.
    EXPECT_EQ(AgentPaneRules::of({.storedAgent = CodingAgent::codex, .onDefaultBranch = true}).chooserBranch,
              u"main"_s);
}

// Covers the three things the strip derives from one Shown value: its text, whether the sharing
// button shows, and whether the mention button shows and with which tip.
TEST(AgentShareStripTest, WhatTheStripSaysOfTheOpenFile)
{
    // eye is whether the sharing button is expected, which in these rows is so for Claude and not
    // for Codex. An empty mentionTip means the mention button must be hidden, not that its tip is
    // blank.
    struct Case {
        const char* name;
        AgentShareStrip::Shown shown;
        QString text;
        bool eye;
        std::optional<QString> mentionTip;
    };
    const QString file = u"src/tiles/grid.c"_s;
    const LineSelection lines{3, 9, u"x"_s};
    // The mention ends in a blank, since it is typed into a prompt where more text follows, yet
    // the tip has a single blank before "into". Sharing and mentioning are independent: with
    // sharing off the text changes, but the mention button and its tip stay the same.
    const QList<Case> cases = {
        {"Claude is told of the file and its lines",
         {.sharing = true, .file = file, .selection = lines, .mention = u"@src/tiles/grid.c#3-9 "_s},
         u"src/tiles/grid.c lines 3\u20139"_s,
         true,
         u"Type @src/tiles/grid.c#3-9 into Claude Code's prompt  Ctrl+Alt+K"_s},
        {"Claude not told: the key is still offered",
         {.sharing = false, .file = file, .selection = lines, .mention = u"@src/tiles/grid.c#3-9 "_s},
         u"Not sharing the open file"_s,
         true,
         u"Type @src/tiles/grid.c#3-9 into Claude Code's prompt  Ctrl+Alt+K"_s},
        {"Claude told, with nothing open", {.sharing = true}, u"No file open"_s, true, std::nullopt},
        {"Codex sees the file only through the key, never its lines in the strip",
         {.agent = CodingAgent::codex,
          .file = file,
          .selection = lines,
          .mention = u"@src/tiles/grid.c (lines 3-9) "_s},
         file,
         false,
         u"Type @src/tiles/grid.c (lines 3-9) into Codex's prompt  Ctrl+Alt+K"_s},
        {"Codex with nothing open",
         {.agent = CodingAgent::codex, .sharing = true},
         u"No file open"_s,
         false,
         std::nullopt},
        {"the code section shows another checkout",
         {.sharing = true, .otherCheckout = true, .file = file, .selection = lines},
         u"The open file is on another branch"_s,
         true,
         std::nullopt},
    };
    // One strip serves every row, so setShown must replace everything the row before left behind.
    // The third row has no mention, for example, and must hide the button that the second row
    // showed.
    AgentShareStrip strip;
    for (const Case& c : cases) {
        strip.setShown(c.shown);
        EXPECT_EQ(strip.text(), c.text) << c.name;
        // The strip itself is not shown here, so isVisible() would be false for its buttons in
        // every row. isVisibleTo() asks whether a button would show if the strip did.
        EXPECT_EQ(strip.sharingButton().isVisibleTo(&strip), c.eye) << c.name;
        EXPECT_EQ(strip.mentionButton().isVisibleTo(&strip), c.mentionTip.has_value()) << c.name;
        if (c.mentionTip) {
            EXPECT_EQ(strip.mentionButton().toolTip(), *c.mentionTip) << c.name;
        }
    }
}

// The pane in a code view over a real repository, with headless sessions
// whose agent is a stand-in that replays recorded stream-json.
class ClaudePaneTest : public CodeViewTest {
protected:
    // The flag is set before a test calls pane(), so the view is built with the pane already
    // showing. Tests that need a stored agent, a terminal agent or replies must likewise set them
    // up before the step that reads them.
    void SetUp() override
    {
        CodeViewTest::SetUp();
        m_stubs.addAgent(u"claude"_s, headless_fixture::replayingAgent);
        m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    }

    // Runs while the fixture is being constructed, as the initializer of m_chats. The functions
    // that need the fixture capture this and look at its members when they are called, so a test
    // can still set m_terminal after the sessions object exists.
    HeadlessSessions::Host stubHost()
    {
        return {.program = [this] { return std::optional(m_stubs.bin() + u"/claude"_s); },
                .shell = [] { return u"/bin/sh"_s; },
                .commands = [](const QString&) { return CommandsAllowed::Commands::ask; },
                .environment =
                    [this] {
                        // Starts out empty instead of copying the test process's environment, so
                        // the agent sees just these two variables and the result does not depend
                        // on the machine's own settings.
                        QProcessEnvironment environment;
                        environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
                        environment.insert(u"STUB_DIR"_s, m_stubs.root());
                        return environment;
                    },
                .home = [this] { return m_stubs.root(); },
                .signal = [](AgentSignal::Kind, const QString&) {},
                .turnEnded = [](const QString&) {},
                .terminal = [this](const QString&) { return m_terminal; }};
    }

    // Builds the view and returns its pane. The chat preference is stored first, because the pane
    // must find it when it is given the defaults in setApp. The events processed at the end let
    // queued work finish, so that callers can examine the pane at once.
    ClaudePane& pane(bool chat)
    {
        m_defaults.setBool(DefaultsKeys::claudePaneChat, chat);
        CodeView& view = makeView({1200, 800});
        linkRepository();
        view.agentPlace()->setApp({.state = &m_state, .chats = &m_chats, .defaults = &m_defaults});
        // Takes the place of a dialog, which would wait for a user. The question is noted and
        // refused, so whatever needed a yes does not go ahead, and an empty m_asked proves that
        // nothing was asked.
        view.agentPlace()->confirm = [this](const ClaudePane::Confirmation& question) {
            m_asked << question.title;
            m_askedMessages << question.message;
            return false;
        };
        QCoreApplication::processEvents();
        return *view.agentPlace();
    }

    // Writes the file for the agent's nth answer: reply(2, ...) fills "reply2" in the stub root.
    // In these tests the first answers the message and the second follows the answer to the
    // approval. The file closes on return, so its bytes are out before an agent reads it. A failed
    // ASSERT leaves this helper but not the test that called it.
    void reply(int n, const QByteArray& lines) const
    {
        QFile file(m_stubs.root() + u"/reply"_s + QString::number(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }

    // Declared ahead of m_chats, whose host functions read it and m_terminal. Members are
    // destroyed in reverse order, so the sessions also go before the folder and programs they use.
    StubPrograms m_stubs;
    // The checkout's agent in its terminal, as the chat sessions see it.
    std::optional<HeadlessSessions::TerminalAgent> m_terminal;
    HeadlessSessions m_chats{stubHost()};
    // Must come before m_state, which is constructed from it.
    AppWide m_wide{m_defaults};
    AppState m_state{m_wide, std::nullopt, std::nullopt};
    // Titles and messages of the confirmations, in the order they were asked; entry n of one list
    // belongs to entry n of the other.
    QStringList m_asked;
    QStringList m_askedMessages;
};

// Follows one turn through the whole chain: composer, agent, approval card, answer on the agent's
// stdin, and the composer again. The bottom widget is looked up anew at each stage, because the
// card takes the composer's place and an earlier pointer says nothing about what is there now.
TEST_F(ClaudePaneTest, InChatModeAMessageReachesTheAgentAndACommandIsApprovedFromTheCard)
{
    // The tool call and the permission request share the id toolu_1, while the request has its own
    // id, req-7. The answer must carry req-7, which is checked below in what the agent received.
    reply(
        1,
        headless_fixture::initLine +
            R"({"type":"assistant","message":{"content":[{"type":"text","text":"Let me build."},{"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"make"}}]}})"
            "\n"
            R"({"type":"control_request","request_id":"req-7","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make"}}})"
            "\n");
    // The result line ends the turn. It is what brings the session to idle, the state that the
    // test waits for after the approval.
    reply(2, R"({"type":"assistant","message":{"content":[{"type":"text","text":"Built."}]}})"
             "\n"
             R"({"type":"result","subtype":"success","is_error":false,"result":"Built."})"
             "\n");
    ClaudePane& place = pane(true);
    ASSERT_TRUE(place.chatView());
    EXPECT_EQ(place.sessionView(), nullptr);
    auto* composer = qobject_cast<ChatComposer*>(place.chatView()->bottomWidget());
    ASSERT_TRUE(composer);

    composer->field().setFocus();
    QTest::keyClicks(&composer->field(), u"Build it"_s);
    QTest::keyClick(&composer->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ApprovalCard*>(place.chatView()->bottomWidget()) != nullptr; }));
    auto* card = qobject_cast<ApprovalCard*>(place.chatView()->bottomWidget());
    EXPECT_EQ(card->titleText(), u"Run this command?"_s);
    // The keyboard went on from the composer to the card: Return allows.
    ASSERT_TRUE(waitUntil([&] { return card->isAncestorOf(QApplication::focusWidget()); }));
    // Sent to whichever widget has the focus, not to the card directly, so the approval also
    // proves that the keyboard had really moved.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each poll, and a missing checkout or session just counts as not ready
        // yet.
        const HeadlessSession* session = m_chats.session(m_workspace.claudeCheckout().value_or(QString()));
        return session && session->status == AgentSessionStatus::idle;
    }));
    auto* back = qobject_cast<ChatComposer*>(place.chatView()->bottomWidget());
    ASSERT_TRUE(back);
    EXPECT_TRUE(waitUntil([&] { return back->field().hasFocus(); })) << "and back to the composer";
    EXPECT_TRUE(m_stubs.recorded(u"stdin"_s).contains(u"\"request_id\":\"req-7\""_s));
    EXPECT_TRUE(m_stubs.recorded(u"stdin"_s).contains(u"\"behavior\":\"allow\""_s));

    // A new conversation leaves no agent of the old one running.
    const HeadlessSession* old = m_chats.session(*m_workspace.claudeCheckout());
    // Idle means that the turn is over, not that the process is: the agent still runs and waits
    // for the next message. That is why starting a new conversation has something to stop.
    ASSERT_TRUE(old->isRunning());
    place.historyMenu()->actions().first()->trigger();
    // The old session is watched through the pointer taken earlier, because the checkout's lookup
    // no longer leads to it. The session object therefore has to outlive its removal from that
    // lookup until its process has ended.
    EXPECT_TRUE(waitUntil([&] { return old->status == AgentSessionStatus::ended; }));
    EXPECT_EQ(m_chats.session(*m_workspace.claudeCheckout()), nullptr);
}

// A card that waits for an answer takes the keyboard from wherever it was (a
// terminal's shell) while the pane shows, and again when the pane comes back;
// Return and Escape, typed to the window, answer it.
TEST_F(ClaudePaneTest, ACardThatWaitsTakesTheKeyboardWhileThePaneShows)
{
    // %1 stands in both ids, so one template gives two distinct requests. It is copied before each
    // replace(), which changes the array it is called on; without the copy the second request
    // would find no %1 left and repeat req-1.
    const QByteArray asks =
        R"({"type":"control_request","request_id":"req-%1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_%1","input":{"command":"make"}}})"
        "\n";
    reply(1, headless_fixture::initLine + QByteArray(asks).replace("%1", "1"));
    reply(2, QByteArray(asks).replace("%1", "2"));
    ClaudePane& place = pane(true);
    // Any focusable widget outside the pane will do to hold the keyboard. The view is its parent
    // and deletes it.
    auto* shell = new QLineEdit(m_view.get());
    shell->show();
    m_view->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return m_view->isActiveWindow(); }));
    // Sent through the desk and not typed into the composer, so the focus does not start out in
    // the pane; the line edit then takes it before the card is expected to.
    place.desk()->setDraft(u"Build it"_s);
    place.desk()->send();
    shell->setFocus(Qt::MouseFocusReason);
    // Copes with a pane that has no chat view and with a composer at the bottom: both give a null
    // card and so false. It is true only if the focus lies inside a card.
    const auto cardWaits = [&] {
        auto* card = qobject_cast<ApprovalCard*>(place.chatView() ? place.chatView()->bottomWidget() : nullptr);
        return card && card->isAncestorOf(QApplication::focusWidget());
    };
    ASSERT_TRUE(waitUntil(cardWaits)) << "the keyboard is elsewhere";
    // Goes to the window, which passes it to the focused widget as for real typing. If the line
    // edit still had the focus, Return would end there and no answer would reach the agent.
    QTest::keyClick(m_view->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_stubs.recorded(u"stdin"_s).contains(u"\"behavior\":\"allow\""_s); }));

    // The second request comes while the keyboard is elsewhere again; the
    // pane is hidden and shown, and the card has it.
    ASSERT_TRUE(waitUntil([&] {
        // Asks for req-2 by its id, since the first card, still at the bottom just after Return,
        // would satisfy cardWaits() by itself.
        const std::optional<AgentEvent>& ask = place.chatView()->bottom().ask;
        return ask && ask->request == u"req-2"_s && cardWaits();
    }));
    shell->setFocus(Qt::MouseFocusReason);
    m_workspace.layout().setPersistedFlag(false, CodeLayout::Flag::showsClaude);
    // Waits until the pane is really hidden before showing it again. Otherwise the two flag
    // changes could pass without the pane ever leaving the screen, and its return would not be
    // tested.
    ASSERT_TRUE(waitUntil([&] { return !place.isVisible(); }));
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    ASSERT_TRUE(waitUntil(cardWaits)) << "the keyboard is elsewhere";
    QTest::keyClick(m_view->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return m_stubs.recorded(u"stdin"_s).contains(u"\"behavior\":\"deny\""_s); }));
}

// An empty chat says what the agent does on the branch the checkout is on
// now: moving off the default branch drops "On main", and coming back brings
// it again, with the same chat view.
TEST_F(ClaudePaneTest, AnEmptyChatFollowsTheCheckoutsBranchBothWays)
{
    ClaudePane& place = pane(true);
    ASSERT_TRUE(place.chatView());
    // Kept to be compared at the end: the text has to change inside the existing chat view, and a
    // view built anew for each branch would fail.
    const ClaudeChatView* chat = place.chatView();
    const auto onMain = [&] {
        const auto& empty = place.chatView()->transcript().emptyState();
        return empty && empty->text.startsWith(u"On main"_s);
    };
    ASSERT_TRUE(waitUntil(onMain));

    // The branch changes through git alone and nothing tells the pane, so it must notice by
    // itself; that takes time, hence the polling.
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"glaze"_s});
    // Also requires an empty state to be there. onMain() is false without one, so its negation
    // alone would accept a chat that had lost its text altogether.
    ASSERT_TRUE(waitUntil([&] { return place.chatView() && place.chatView()->transcript().emptyState() && !onMain(); }))
        << place.chatView()->transcript().emptyState()->text.toStdString();
    m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"main"_s});
    ASSERT_TRUE(waitUntil(onMain));
    EXPECT_EQ(place.chatView(), chat);
}

// Walks one pane through terminal, chat, Codex, back to Claude, a new conversation and closing.
// Each step starts from what the last one left, such as the chat preference stored by the toggle,
// so the order matters.
TEST_F(ClaudePaneTest, TheHeaderSwitchesModesAndTheHistoryStartsANewChat)
{
    ClaudePane& place = pane(false);
    EXPECT_EQ(place.chatView(), nullptr);
    EXPECT_FALSE(place.emptyText().isEmpty()) << "under the test host no agent starts";
    EXPECT_TRUE(place.header().chatToggle().isVisible());
    m_view->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return m_view->isActiveWindow(); }));
    // Puts the keyboard in the header first, so that finding it in the composer afterwards shows
    // that the switch to chat moved it.
    place.header().agentButton().setFocus(Qt::TabFocusReason);
    QTest::mouseClick(&place.header().chatToggle(), Qt::LeftButton);
    ASSERT_TRUE(place.chatView());
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::claudePaneChat), true);
    // The chat was chosen to write in: what is typed next is the message.
    auto* composer = qobject_cast<ChatComposer*>(place.chatView()->bottomWidget());
    ASSERT_TRUE(composer);
    ASSERT_TRUE(waitUntil([&] { return composer->field().hasFocus(); }));
    for (const char key : std::string_view("Fix it"))
        QTest::keyClick(m_view->windowHandle(), key);
    EXPECT_EQ(place.chatView()->draft().text, u"Fix it"_s);

    // Agent menu: Claude Code checked and not offered again; Codex is.
    const std::unique_ptr<QMenu> agents = place.agentMenu();
    // The menu is built for each call and belongs to the caller. It shows the state at that
    // moment, so a test fetches a new one after a change.
    ASSERT_EQ(agents->actions().size(), 2);
    EXPECT_EQ(agents->actions().at(0)->text(), u"Claude Code  \u2713"_s);
    EXPECT_FALSE(agents->actions().at(0)->isEnabled());
    agents->actions().at(1)->trigger();
    EXPECT_EQ(place.rules().currentAgent, CodingAgent::codex) << "nothing ran: switched at once";
    EXPECT_FALSE(place.header().chatToggle().isVisible()) << "Codex has no chat";
    EXPECT_EQ(place.chatView(), nullptr);
    EXPECT_TRUE(m_asked.isEmpty());

    // The chat preference is still on, as choosing Codex hid the toggle but did not ask for the
    // terminal. Switching back needs no confirmation here either, because no agent is running.
    place.chooseAgent(CodingAgent::claude);
    const std::unique_ptr<QMenu> history = place.historyMenu();
    ASSERT_FALSE(history->actions().isEmpty());
    EXPECT_EQ(history->actions().first()->text(), u"New Conversation"_s);
    history->actions().first()->trigger();
    // The two answers differ on purpose: a new conversation counts as shown for the checkout,
    // although there is no session for it until something is sent.
    EXPECT_TRUE(m_chats.hasShown(*m_workspace.claudeCheckout()));
    EXPECT_EQ(m_chats.session(*m_workspace.claudeCheckout()), nullptr);

    QTest::mouseClick(&place.header().closeButton(), Qt::LeftButton);
    EXPECT_FALSE(m_workspace.layout().flag(CodeLayout::Flag::showsClaude));
}

// Checks the task list by itself first, then the chooser that the pane builds from it.
TEST_F(ClaudePaneTest, CodexOnTheDefaultBranchOffersTheProjectsOpenTasks)
{
    Project* project = addProject(u"Tiles"_s, u"me"_s, u"tiles"_s);
    struct Row {
        QString title;
        TaskColumn column;
        double sortIndex;
    };
    // The expected order follows from these numbers. Done is dropped despite having the lowest
    // index, 0. Second (doing, 2) comes before Backlog (backlog, 1), so work in progress outranks
    // the index; within doing, 1 goes before 2. Later and Tied share index 5 and come out in the
    // order they were inserted.
    const QList<Row> rows = {{u"Later"_s, TaskColumn::todo, 5},   {u"Done"_s, TaskColumn::done, 0},
                             {u"Second"_s, TaskColumn::doing, 2}, {u"Backlog"_s, TaskColumn::backlog, 1},
                             {u"First"_s, TaskColumn::doing, 1},  {u"Tied"_s, TaskColumn::todo, 5}};
    for (const Row& row : rows) {
        ProjectTask* task = m_context->insert(
            ModelObject::make<ProjectTask>(row.title, QString(), row.column, Priority::medium, NextKind::doIt,
                                           std::nullopt, QDateTime::currentDateTimeUtc(), row.sortIndex));
        task->setProject(project);
    }
    QStringList titles;
    for (const ProjectTask* task : HandOffChooser::tasks(project))
        titles << task->title();
    EXPECT_EQ(titles, (QStringList{u"First"_s, u"Second"_s, u"Backlog"_s, u"Later"_s, u"Tied"_s}));

    // Stored before the view exists, so the pane comes up with Codex on the default branch and no
    // session, which is the case that leads to the chooser.
    m_workspace.setAgent(CodingAgent::codex, m_git.path(u"repo"_s));
    ClaudePane& place = pane(false);
    m_view->agentPlace()->setProject(project);
    QCoreApplication::processEvents();
    ASSERT_TRUE(place.chooser()) << "Codex does not start on the default branch";
    // Five of the six tasks, since the finished one is not offered.
    EXPECT_EQ(place.chooser()->choices().size(), 5);
    EXPECT_EQ(place.chooser()->choices().at(0)->titleText(), u"First"_s);
    EXPECT_EQ(place.chooser()->choices().at(0)->toolTip(), u"Hand this to the agent, on a branch of its own"_s);
    // Blanks typed change nothing.
    QTest::keyClicks(place.chooser()->field().field(), u"   "_s);
    QTest::keyClick(place.chooser()->field().field(), Qt::Key_Return);
    // Still the six inserted above, the finished one included: Return on blanks must not create a
    // task without a title.
    EXPECT_EQ(project->liveTasks().size(), 6);
}

// Two parties write to one conversation here: the terminal's agent appends to the transcript, and
// the chat has to pick that up when the agent's turn ends.
TEST_F(ClaudePaneTest, TheChatReadsTheConversationAgainAfterTheTerminalAgentsTurn)
{
    const QString checkout = repository();
    const QString id = u"5b0e3a41-8c2d-4f6e-9a17-3d5c2b1e0f48"_s;
    // Must use the same home that stubHost() gives the sessions, or the chat would look for the
    // conversation in another folder. The file is named after the conversation's id, by which
    // show() finds it.
    const QString folder = ClaudeHistory::projectFolder(checkout, m_stubs.root());
    QDir().mkpath(folder);
    QFile transcript(folder + u'/' + id + u".jsonl"_s);
    ASSERT_TRUE(transcript.open(QIODevice::WriteOnly));
    transcript.write(R"({"type":"user","message":{"content":"Tidy the tiles"}})"
                     "\n"
                     R"({"type":"assistant","message":{"content":[{"type":"text","text":"Tidied."}]}})"
                     "\n");
    // Pushes the first turn to disk but keeps the file open, so that the second turn can be
    // appended to it further down.
    transcript.flush();
    // The terminal agent works on the conversation the chat shows.
    m_terminal = HeadlessSessions::TerminalAgent{.agent = CodingAgent::claude,
                                                 .running = true,
                                                 .startedAt = QDateTime::currentDateTimeUtc().addSecs(-600),
                                                 .resuming = id};
    ClaudePane& place = pane(true);
    ASSERT_TRUE(place.chatView());
    ASSERT_TRUE(m_chats.show(id, u"Tidy the tiles"_s, checkout));
    // True if some event of the checkout's session has exactly this text; no session gives false.
    const auto says = [&](const QString& text) {
        const HeadlessSession* chat = m_chats.session(checkout);
        return chat && std::ranges::any_of(chat->events, [&](const AgentEvent& event) { return event.text == text; });
    };
    // Asserted without waiting: show() has read the transcript by the time it returns.
    ASSERT_TRUE(says(u"Tidied."_s));

    transcript.write(R"({"type":"user","message":{"content":"And the grid"}})"
                     "\n"
                     R"({"type":"assistant","message":{"content":[{"type":"text","text":"Sorted the grid too."}]}})"
                     "\n");
    transcript.close();
    // No events have run since the write, so this shows the starting point: the new lines are on
    // disk but not yet in the session. The signal that follows reports the end of the terminal
    // agent's turn and leads to the reading.
    EXPECT_FALSE(says(u"Sorted the grid too."_s));
    ClaudeSessions::shared().handleSignal(AgentSignal::Kind::finished, checkout, CodingAgent::claude,
                                          ClaudeSessions::Activity::active);
    EXPECT_TRUE(waitUntil([&] { return says(u"Sorted the grid too."_s); }));
    // Reading the conversation again must not rename it after the newer message.
    EXPECT_EQ(m_chats.session(checkout)->title, u"Tidy the tiles"_s);
}

// Real agents in terminals of the app's registry: a stand-in that waits for
// its end and notes each time it is told its window changed.
class ClaudePaneTerminalTest : public ClaudePaneTest {
protected:
    // Agents of the registry start through a login shell and not through stubHost(), so the stub
    // folder and the program path have to come from the environment and the shell's start-up. The
    // base SetUp runs first; its replaying "claude" is then replaced by one that stays alive in a
    // terminal.
    void SetUp() override
    {
        ClaudePaneTest::SetUp();
        m_home.set("STUB_DIR", m_stubs.root());
        m_stubs.putFirstInLoginShell(m_home.root());
        // The background tail gives the shell something to wait for. A trapped signal makes wait
        // return early, so the loop waits again for as long as tail lives. "up" is written after
        // both traps are set, so its presence means that a window change will be noted and that
        // HUP or TERM will end the agent.
        m_stubs.addAgent(u"claude"_s, "tail -f /dev/null & t=$!\n"
                                      "trap 'echo redrawn >> \"$d/redrawn\"' WINCH\n"
                                      "trap 'kill $t; exit 0' HUP TERM\n"
                                      "echo up > \"$d/up\"\n"
                                      "while kill -0 $t 2>/dev/null; do wait $t; done\n");
        // Gives the repository a second checkout on branch fix, before pane() builds a view that
        // lists the checkouts.
        m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"fix"_s, fixTree()});
    }

    // The registry is not a member of the fixture, so its sessions do not end with the test. Each
    // one is stopped and waited for while the stub folder still exists; otherwise the next test
    // could find an agent still at work.
    void TearDown() override
    {
        for (const QString& checkout : m_started) {
            ClaudeSessions::shared().stop(checkout);
            EXPECT_TRUE(waitUntil([&] { return !ClaudeSessions::shared().session(checkout); }));
        }
        ClaudePaneTest::TearDown();
    }

    QString fixTree() const { return m_git.path(u"fix-tree"_s); }

    // Returns once the agent has set its traps. The old "up" file is removed first, because with
    // two agents in one test the second wait would otherwise succeed on the first one's file. The
    // checkout is noted before the start, so that TearDown covers it even if the wait fails.
    ClaudeSession& startAgent(const QString& checkout)
    {
        m_started << checkout;
        QFile::remove(m_stubs.root() + u"/up"_s);
        ClaudeSession* session =
            ClaudeSessions::shared().start(checkout, CodingAgent::claude, std::nullopt, std::nullopt);
        // Behind the login shell, which takes its time: the agent is up once
        // it listens for the window's changes.
        EXPECT_TRUE(waitUntil([&] { return !m_stubs.recorded(u"up"_s).isEmpty(); }));
        return *session;
    }

    // Joins the rows without line breaks, so that a mention running over the edge of the screen
    // can still be matched as one string.
    static QString screenText(ClaudeSession& session)
    {
        QString screen;
        for (int line = 0; line < session.terminal().screen().rows(); ++line)
            screen += session.terminal().screen().lineText(line);
        return screen;
    }

    // The menu as plain text, one entry per action. A separator that has text, as a section
    // heading does, gives that text; a bare one gives "--", so positions in the list match those
    // in the menu.
    static QStringList texts(QMenu& menu)
    {
        QStringList texts;
        for (const QAction* action : menu.actions())
            texts << (action->isSeparator() && action->text().isEmpty() ? u"--"_s : action->text());
        return texts;
    }

    ScopedHome m_home;
    QStringList m_started;
};

TEST_F(ClaudePaneTerminalTest, AnotherCheckoutsAgentIsShownInsteadAndAConversationGoingOnThereLeadsThere)
{
    ClaudePane& place = pane(false);
    ASSERT_EQ(m_workspace.checkouts().size(), 2);
    EXPECT_EQ(texts(*place.agentMenu()), (QStringList{u"Claude Code  \u2713"_s, u"Codex"_s}))
        << "no other checkout is shown or has an agent at work";
    // An hour before the agent starts, to date a conversation that cannot be part of its work.
    const QDateTime beforeStart = QDateTime::currentDateTimeUtc().addSecs(-3600);
    ClaudeSession& fixAgent = startAgent(fixTree());

    std::unique_ptr<QMenu> agents = place.agentMenu();
    ASSERT_EQ(texts(*agents), (QStringList{u"Claude Code  \u2713"_s, u"Codex"_s, u"Show instead"_s,
                                           u"Claude Code on fix  \u2733\uFE0E"_s}));
    agents->actions().last()->trigger();
    // Two checkouts are in play: claudeCheckout() is the one the pane follows and checkout() the
    // one the code section shows. The menu moves just the first, which is why the strip then says
    // that the open file is elsewhere. Paths are compared by key() and not as raw strings.
    EXPECT_EQ(ClaudeSessions::key(*m_workspace.claudeCheckout()), ClaudeSessions::key(fixTree()));
    EXPECT_TRUE(place.header().branchLabel().isVisible());
    EXPECT_EQ(place.header().branchLabel().text(), u"on fix"_s);
    EXPECT_EQ(place.header().branchLabel().toolTip(),
              u"Claude Code is working on fix, in fix-tree. Switching branches leaves it there."_s);
    EXPECT_EQ(place.shareStrip().text(), u"The open file is on another branch"_s);
    EXPECT_FALSE(place.shareStrip().mentionButton().isVisible()) << "its agent runs, but the file is elsewhere";
    // Back: the code section's own checkout is offered, its agent not at work.
    agents = place.agentMenu();
    // Skips the two agent rows. The entry has no star this time, since no agent was started on
    // main; it is offered because the code section shows that checkout.
    ASSERT_EQ(texts(*agents).mid(2), (QStringList{u"Show instead"_s, u"Claude Code on main"_s}));
    agents->actions().last()->trigger();
    EXPECT_FALSE(place.header().branchLabel().isVisible());

    // A conversation saved in the other checkout before its agent started is
    // not going on there; one saved since is, and the code section goes there.
    ClaudeHistory::Conversation saved{.id = u"5b0e3a41-8c2d-4f6e-9a17-3d5c2b1e0f48"_s,
                                      .title = u"Fix the login"_s,
                                      .updated = beforeStart,
                                      .branch = u"fix"_s,
                                      .folder = TranscriptLines::standardized(fixTree())};
    place.bringBack(saved);
    EXPECT_EQ(ClaudeSessions::key(*m_workspace.checkout()), ClaudeSessions::key(repository()));
    // The agent's start time is the dividing line. Saved 3600 seconds before it, the conversation
    // left the code section where it was; saved one second after it, the same conversation takes
    // both the code section and the pane to fix-tree.
    saved.updated = fixAgent.startedAt()->addSecs(1);
    place.bringBack(saved);
    EXPECT_EQ(ClaudeSessions::key(*m_workspace.checkout()), ClaudeSessions::key(fixTree()));
    EXPECT_EQ(ClaudeSessions::key(*m_workspace.claudeCheckout()), ClaudeSessions::key(fixTree()));
}

TEST_F(ClaudePaneTerminalTest, TheMentionKeyTypesTheOpenFileIntoTheAgentsPromptAndRedrawTellsTheAgent)
{
    ClaudePane& place = pane(false);
    m_workspace.open(u"src/main.c"_s, CodeWorkspace::TabKind::kept);
    // The tab appears some time after open() returns, and selectionChanged() below needs it.
    ASSERT_TRUE(waitUntil([&] { return m_workspace.openTabs().selectedTab() != nullptr; }));
    m_workspace.activeFileShare().selectionChanged(m_workspace.openTabs().selectedTab(), LineSelection{2, 3, u"{"_s});
    EXPECT_EQ(place.shareStrip().text(), u"src/main.c lines 2\u20133"_s);
    EXPECT_FALSE(place.shareStrip().mentionButton().isVisible()) << "no agent to type into yet";
    EXPECT_FALSE(texts(*place.historyMenu()).contains(u"Redraw Panel"_s));

    ClaudeSession& agent = startAgent(repository());
    ASSERT_TRUE(waitUntil([&] { return place.sessionView() != nullptr; }));
    ASSERT_TRUE(place.shareStrip().mentionButton().isVisible());
    QTest::mouseClick(&place.shareStrip().mentionButton(), Qt::LeftButton);
    // The stub's script does not print its input, so the mention is seen through the terminal's
    // echo of what was typed.
    ASSERT_TRUE(waitUntil([&] { return screenText(agent).contains(u"@src/main.c#2-3"_s); }))
        << screenText(agent).toStdString();
    EXPECT_TRUE(place.sessionView()->terminalView()->hasFocus()) << "the user finishes the prompt there";

    // Sharing off: the strip says so, and the key still types the mention.
    place.shareStrip().sharingButton().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&place.shareStrip().sharingButton(), Qt::Key_Space);
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::codeSharesActiveFile), false);
    EXPECT_EQ(place.shareStrip().text(), u"Not sharing the open file"_s);
    // A selection of a single line gives "#4" and not "#4-4". It also differs from the first
    // mention, so the check below cannot be met by text already on the screen.
    m_workspace.activeFileShare().selectionChanged(m_workspace.openTabs().selectedTab(), LineSelection{4, 4, u"}"_s});
    m_view->activateWindow();
    // A keyboard shortcut takes effect only in the active window, so the key must wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    QTest::keyClick(m_view.get(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return screenText(agent).contains(u"@src/main.c#4"_s); }))
        << screenText(agent).toStdString();

    // The view's own resizes tell the agent too; the redraw tells it once more.
    const auto redrawn = [&] { return m_stubs.recorded(u"redrawn"_s).count(u'\n'); };
    // Counts the lines noted so far. Because a resize may add some at any moment, the check
    // afterwards asks for more than before and not for exactly one more.
    const qsizetype before = redrawn();
    const std::unique_ptr<QMenu> history = place.historyMenu();
    ASSERT_EQ(texts(*history).last(), u"Redraw Panel"_s);
    history->actions().last()->trigger();
    EXPECT_TRUE(waitUntil([&] { return redrawn() > before; }));
}

// The running agent is on main while the saved conversation belongs to fix, so opening it has to
// explain both the ending of the one and the move of the other.
TEST_F(ClaudePaneTerminalTest, EndingTheConversationForOneOfAnotherBranchNamesBothBranches)
{
    ClaudePane& place = pane(false);
    const QString id = u"5b0e3a41-8c2d-4f6e-9a17-3d5c2b1e0f48"_s;
    // Under m_home here, while the chat test used the stub root: this is the history the pane
    // lists, not one read through the headless sessions' host.
    const QString folder = ClaudeHistory::projectFolder(fixTree(), m_home.root());
    QDir().mkpath(folder);
    QFile transcript(folder + u'/' + id + u".jsonl"_s);
    ASSERT_TRUE(transcript.open(QIODevice::WriteOnly));
    // The raw string is split to insert the worktree's real path as cwd. gitBranch supplies the
    // "fix" shown in the menu row and in the question.
    transcript.write(R"({"type":"user","message":{"content":"Fix the login"},"cwd":")" + fixTree().toUtf8() +
                     R"(","gitBranch":"fix"})"
                     "\n");
    transcript.close();
    // The history is read again once the checkout's agent starts.
    startAgent(repository());
    ASSERT_TRUE(waitUntil([&] { return !place.history().isEmpty(); }));
    const std::unique_ptr<QMenu> history = place.historyMenu();
    const QStringList rows = texts(*history);
    const qsizetype others = rows.indexOf(u"Other branches"_s);
    // Has to hold before the row after the heading is read: with -1, others + 1 would point at the
    // first row. The transcript was written moments ago, and such a fresh one is expected to read
    // "1 minute ago", not zero.
    ASSERT_GE(others, 0);
    // Its title, its branch and how long ago it was saved.
    EXPECT_TRUE(rows.value(others + 1).startsWith(u"Fix the login  \u00B7  fix  \u00B7  1 minute ago"_s))
        << rows.join(u'|').toStdString();

    place.openConversation(id);
    // Compared as whole lists, so a second question would fail as well. The answer is no, so this
    // covers the wording and not the switch itself.
    EXPECT_EQ(m_asked, QStringList{u"End this conversation?"_s});
    EXPECT_EQ(m_askedMessages, QStringList{u"Claude Code stops here, mid-task if it's working. The conversation is "
                                           "saved and stays in History. The other one was on fix; it carries on here, "
                                           "on main."_s});
}

// Draws the header in two states, the agent on the open file's checkout and on another one. Its
// checks mainly make sure that the state to be drawn has been reached.
TEST_F(ClaudePaneTerminalTest, HeaderScreens)
{
    ClaudePane& place = pane(false);
    m_view->resize(1200, 640);
    m_workspace.open(u"src/main.c"_s, CodeWorkspace::TabKind::kept);
    ASSERT_TRUE(waitUntil([&] { return m_workspace.openTabs().selectedTab() != nullptr; }));
    m_workspace.activeFileShare().selectionChanged(m_workspace.openTabs().selectedTab(), LineSelection{2, 3, u"{"_s});
    startAgent(repository());
    // Without an agent at work in the second checkout, the menu drawn below would have no "Show
    // instead" part.
    startAgent(fixTree());
    ASSERT_TRUE(waitUntil([&] { return place.shareStrip().mentionButton().isVisible(); }));
    // The keyboard on the "@" key, as Tab reaches it.
    place.shareStrip().mentionButton().setFocus(Qt::TabFocusReason);
    renderScreens(place, u"chat"_s, u"pane-header-file-shared"_s, m_view.get());
    const std::unique_ptr<QMenu> agents = place.agentMenu();
    // popup() returns at once, whereas exec() would block until the menu closed and the drawing
    // would never be reached.
    agents->popup(m_view->mapToGlobal(QPoint(740, 40)));
    renderScreens(*agents, u"chat"_s, u"agent-menu-show-instead"_s, m_view.get());
    // Chooses the agent on fix, which changes the pane's header for the next picture; the menu is
    // then closed so that it does not lie over it.
    agents->actions().last()->trigger();
    agents->close();
    place.header().agentButton().setFocus(Qt::TabFocusReason);
    renderScreens(place, u"chat"_s, u"pane-header-other-branch"_s, m_view.get());
}

TEST_F(ClaudePaneTest, Screens)
{
    // There is no second reply and nobody answers the card, so the approval stays in place for its
    // picture.
    reply(
        1,
        headless_fixture::initLine +
            R"({"type":"assistant","message":{"content":[{"type":"text","text":"I'll run the tests first."},{"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"ctest --output-on-failure"}}]}})"
            "\n"
            R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"ctest --output-on-failure"}}})"
            "\n");
    ClaudePane& place = pane(true);
    m_view->resize(1200, 640);
    const auto render = [&](const QString& name) { renderScreens(place, u"chat"_s, name, m_view.get()); };
    // Has to be drawn before the draft is sent, since the chat is no longer empty after that.
    render(u"pane-chat-empty"_s);
    // Claude Code on the default branch offers the hand-over in a popover.
    ASSERT_TRUE(place.handOffButton().isVisible());
    QTest::mouseClick(&place.handOffButton(), Qt::LeftButton);
    HandOffChooser* popover = place.findChild<HandOffChooser*>(u"handOffChooser"_s);
    ASSERT_TRUE(popover);
    // The popover is found as a child of the pane but sits in a window of its own, so that window
    // is what gets drawn and then closed.
    renderScreens(*popover->window(), u"chat"_s, u"hand-off-popover"_s, popover->window());
    popover->window()->close();
    // The History menu with its sections and the commands toggle.
    const std::unique_ptr<QMenu> history = place.historyMenu();
    history->popup(m_view->mapToGlobal(QPoint(700, 40)));
    renderScreens(*history, u"chat"_s, u"history-menu"_s, m_view.get());
    history->close();
    place.desk()->setDraft(u"Why do the tile tests fail?"_s);
    place.desk()->send();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ApprovalCard*>(place.chatView()->bottomWidget()) != nullptr; }));
    render(u"pane-chat-approval"_s);
    QTest::mouseClick(&place.header().chatToggle(), Qt::LeftButton);
    render(u"pane-terminal"_s);
    m_workspace.setAgent(CodingAgent::codex, m_git.path(u"repo"_s));
    // Lets the pane react to the new agent. The repository is on its default branch, so Codex
    // brings up the chooser that the last picture needs.
    QCoreApplication::processEvents();
    ASSERT_TRUE(place.chooser());
    place.chooser()->field().setFocus();
    render(u"pane-codex-hand-off-chooser"_s);
}

} // namespace
