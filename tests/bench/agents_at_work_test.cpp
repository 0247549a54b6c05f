#include "agents/agents_at_work.h"
#include "agents/claude_sessions.h"
#include "agents/headless_sessions.h"
#include "agents/stub_program.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/menu_commands.h"
#include "app/tavrin_app.h"
#include "bench/bench_code_section.h"
#include "bench/bench_fixture.h"
#include "bench/bench_window_group.h"
#include "bench/bench_window_root.h"
#include "bench/root_header.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "chat/claude_chat_view.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/worktree_deletion.h"
#include "codeview/bar_toggle.h"
#include "codeview/code_location_picker.h"
#include "codeview/code_view.h"
#include "codeview/panel_bar.h"
#include "platform/defaults_keys.h"
#include "support/git_fixture.h"
#include "support/scoped_home.h"
#include "tasks/week_view.h"
#include "ui/section_toggle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A reply of a headless agent that starts and asks to run a command.
const QByteArray askingReply =
    R"({"type":"system","subtype":"init","session_id":"8a1c7d3e-0b7f-4c52-9a3d-2f1e6b5c4d3a","tools":["Bash"]})"
    "\n"
    R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make"}}})"
    "\n";

// A stand-in for Claude Code behind the chat: it reads its input line by
// line and, after the n-th line, answers with the file "replyN" if there is
// one.
const QByteArray chatAgent = "n=0\n"
                             "while IFS= read -r line; do\n"
                             "  n=$((n+1))\n"
                             "  if [ -f \"$d/reply$n\" ]; then cat \"$d/reply$n\"; fi\n"
                             "done\n";

// A bench window on the code section of a repository whose origin is
// acme/widgets, with the task "Glaze the gears" handed off to a worktree on
// "glaze"; the app's chats lent as the app lends them, and stub agents found
// by the login shell.
class AgentsAtWorkTest : public BenchFixture {
protected:
    void SetUp() override
    {
        m_home.set("STUB_DIR", m_stubs.root());
        m_stubs.putFirstInLoginShell(m_home.root());
        m_git.init(u"widgets"_s);
        m_git.write(u"widgets/README.md"_s, "# Widgets\n");
        m_git.commit(u"widgets"_s, u"first"_s);
        m_git.git(repository(), {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/acme/widgets.git"_s});
        m_git.git(repository(), {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"glaze"_s, glaze()});
        m_git.git(repository(), {u"branch"_s, u"old"_s});
        Project* project = addProject(u"Widgets"_s);
        addRemote(project, Provider::github);
        wide.setChats(&m_chats);
        m_window = showCodeWindow();
        // The agent pane stays hidden: an agent on screen would need no mark.
        workspace().layout().setPersistedFlag(false, CodeLayout::Flag::showsClaude);
        workspace().repositories().addRepository(repository());
        ASSERT_TRUE(waitUntil([&] { return workspace().listed(glaze()).has_value(); }));
        workspace().handoffs().set(glaze(), {.branch = u"glaze"_s,
                                             .base = u"main"_s,
                                             .title = u"Glaze the gears"_s,
                                             .remotePath = u"acme/widgets"_s});
        view().refresh();
    }

    void TearDown() override
    {
        m_chats.stopSessions(glaze());
        bool stopped = false;
        ClaudeSessions::shared().stop(glaze(), [&] { stopped = true; });
        EXPECT_TRUE(waitUntil([&] { return stopped; }));
        m_window.reset();
        wide.setChats(nullptr);
    }

    AppState& state() { return m_window->state(); }
    RootView& view() { return m_window->rootView(); }
    BenchCodeSection& code() { return view().sectionArea()->code(); }
    CodeWorkspace& workspace() { return code().workspace(); }
    QString repository() const { return m_git.path(u"widgets"_s); }
    QString glaze() const { return m_git.path(u"glaze"_s); }

    // The entries of the picker's branch menu.
    QStringList branchEntries()
    {
        std::unique_ptr<QMenu> menu(view().locationPicker()->branchMenu(nullptr));
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->text());
        return texts;
    }

    // The delete-worktree list's row and words for the worktree picked.
    struct Deleting {
        std::optional<DeletionList::Tag> tag;
        QString message;
        bool canDelete = false;
    };
    Deleting deleting()
    {
        WorktreeDeletion list(workspace().repositoryCheckouts(), workspace().branchWork(), workspace().agents(),
                              workspace().checkoutScan());
        list.select(glaze());
        Deleting seen{.message = list.message(), .canDelete = list.canDelete()};
        for (const DeletionList::Row& row : list.rows())
            if (CheckoutPath::samePath(row.key, glaze()))
                seen.tag = row.tag;
        return seen;
    }

    const BarToggle::Content& agentSegment() { return code().view().panelBar()->agent()->content(); }

    // The week plan as the window shows it.
    WeekView* weekPlan()
    {
        state().openSection(BenchSection::planning);
        state().place().setBenchView(BenchView::week);
        view().refresh();
        WeekView* week = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (week = qobject_cast<WeekView*>(view().sectionArea()->content())); }));
        return week;
    }

public:
    // A stand-in for Claude Code in a terminal that says it asks at once.
    void askInTerminal()
    {
        m_stubs.addAgent(u"claude"_s, "printf asking > \"$TAVRIN_AGENT_STATE\"\nexec tail -f /dev/null\n");
        ClaudeSessions::shared().ensureSession(glaze(), CodingAgent::claude, u"Glaze the gears"_s);
    }

    // Claude Code behind the chat, sent the task from this computer or from
    // the phone; it asks at once.
    void askInChat() { askHeadless(HeadlessSessions::Turn::desk); }
    void askFromPhone() { askHeadless(HeadlessSessions::Turn::phone); }
    void askHeadless(HeadlessSessions::Turn turn)
    {
        m_stubs.addAgent(u"claude"_s, chatAgent);
        writeReply(1, askingReply);
        ASSERT_TRUE(m_chats.start(u"Glaze the gears"_s, std::nullopt, {}, turn, glaze()));
    }

protected:
    void writeReply(int n, const QByteArray& lines) const
    {
        QFile file(m_stubs.root() + u"/reply"_s + QString::number(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }

    ScopedHome m_home;
    StubPrograms m_stubs;
    GitFixture m_git;
    HeadlessSessions m_chats{HeadlessSessions::Host::standard(
        [](const QString&) { return CommandsAllowed::Commands::ask; })};
    std::unique_ptr<BenchWindowRoot> m_window;
};

// An agent that asks in a handed-off worktree is the same agent at work to
// every place that tells of it, whether it runs in a terminal or behind the
// chat; only the name differs, as a chat has no terminal session to name it.
TEST_F(AgentsAtWorkTest, AnAgentThatAsksIsAtWorkEverywhereWhicheverWayItRuns)
{
    struct Case {
        const char* name;
        void (AgentsAtWorkTest::*start)();
        QString agent;
        QString tag;
        QString refusal;
    };
    const Case cases[] = {
        {"terminal", &AgentsAtWorkTest::askInTerminal, u"Claude Code"_s, u"CLAUDE CODE"_s,
         u"Claude Code is working in glaze. It can be deleted once the agent stops."_s},
        {"chat", &AgentsAtWorkTest::askInChat, u"Claude"_s, u"AN AGENT"_s,
         u"An agent is working in glaze. It can be deleted once the agent stops."_s},
        {"phone", &AgentsAtWorkTest::askFromPhone, u"Claude"_s, u"AN AGENT"_s,
         u"An agent is working in glaze. It can be deleted once the agent stops."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().openSection(BenchSection::code);
        view().refresh();
        workspace().setClaudeCheckout(glaze());
        (this->*c.start)();
        ASSERT_TRUE(waitUntil([&] { return !wide.agents().needsYou().isEmpty(); }, std::chrono::seconds(30)));

        EXPECT_TRUE(workspace().agents().isAgentBusy(glaze()));
        EXPECT_TRUE(branchEntries().contains(u"glaze \u2014 glaze  \u25CF "_s + c.agent + u" is asking"_s))
            << branchEntries().join(u" | "_s).toStdString();
        EXPECT_EQ(agentSegment().detail, u"asking"_s);
        EXPECT_TRUE(agentSegment().lit);
        const Deleting deletion = deleting();
        EXPECT_EQ(deletion.tag, (DeletionList::Tag{c.tag, DeletionList::Tone::accent}));
        EXPECT_EQ(deletion.message, c.refusal);
        EXPECT_FALSE(deletion.canDelete);
        EXPECT_EQ(view().header()->sectionToggle()->markedIndexes(), QList<int>{1}) << "code is marked";

        WeekView* week = weekPlan();
        ASSERT_TRUE(week);
        ASSERT_EQ(week->agentWork().size(), 1);
        EXPECT_EQ(week->agentWork().first().state, AgentWork::State::asking);
        EXPECT_EQ(AgentWork::summary(week->agentWork()), u"1 with an agent \u00B7 1 asking"_s);

        m_chats.stopSessions(glaze());
        bool stopped = false;
        ClaudeSessions::shared().stop(glaze(), [&] { stopped = true; });
        ASSERT_TRUE(waitUntil([&] { return stopped && !wide.agents().at(glaze()).working; }));
        ASSERT_TRUE(waitUntil([&] { return week->agentWork().first().state == AgentWork::State::idle; }))
            << "the plan follows the agent's end";
        EXPECT_TRUE(view().header()->sectionToggle()->markedIndexes().isEmpty());
    }
}

// The footer says a chat agent is asking for as long as its card waits, also
// while the user looks at the chat, and that it runs once answered.
TEST_F(AgentsAtWorkTest, AChatAgentReadsAskingWhileItsPaneShowsUntilItsCardIsAnswered)
{
    state().openSection(BenchSection::code);
    view().refresh();
    workspace().setClaudeCheckout(glaze());
    workspace().layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    askInChat();
    const auto waiting = [&] {
        const HeadlessSession* session = m_chats.session(glaze());
        return session && session->status == AgentSessionStatus::waiting ? session : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return waiting() != nullptr; }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([&] { return ClaudeSessions::shared().watching() == ClaudeSessions::key(glaze()); }))
        << "the user looks at the chat";
    EXPECT_EQ(agentSegment().detail, u"asking"_s);
    EXPECT_TRUE(wide.agents().needsYou().isEmpty()) << "nothing unseen to mark elsewhere";

    ASSERT_TRUE(m_chats.answer(waiting()->id, u"req-1"_s, Approval::allow, std::nullopt));
    EXPECT_TRUE(waitUntil([&] { return agentSegment().detail == u"running"_s; }));
}

// A chat agent in a turn reads "running" and "Working" until it ends, and
// switching the branch under it asks first.
TEST_F(AgentsAtWorkTest, AChatAgentInATurnIsRunningUntilItEnds)
{
    m_stubs.addAgent(u"claude"_s, chatAgent);
    ASSERT_TRUE(workspace().openCheckout(glaze()));
    ASSERT_TRUE(m_chats.start(u"Glaze the gears"_s, std::nullopt, {}, HeadlessSessions::Turn::phone, glaze()));
    ASSERT_TRUE(waitUntil([&] { return m_chats.hasLiveSession(glaze()); }));

    EXPECT_EQ(agentSegment().detail, u"running"_s);
    EXPECT_TRUE(agentSegment().lit);
    EXPECT_EQ(agentSegment().title, u"CLAUDE CODE"_s);
    EXPECT_TRUE(branchEntries().contains(u"glaze \u2014 glaze  \u2733\uFE0E Claude  \u2713"_s))
        << branchEntries().join(u" | "_s).toStdString();
    CodeLocationPicker& picker = *view().locationPicker();
    // The user is asked before the switch and cancels it.
    QString asked;
    QString said;
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text() + u' ' + box->informativeText();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == u"Cancel"_s)
                QTest::mouseClick(button, Qt::LeftButton);
    });
    picker.choice().requestSwitch(u"old"_s, GitBranches::Creating::no);
    EXPECT_EQ(asked, u"Claude is working in this checkout Switching to old here changes the files under it mid-task. "
                     "A new worktree leaves them as they are."_s);
    EXPECT_EQ(workspace().currentWorktree(), u"glaze"_s) << "nothing switched";

    m_chats.stopSessions(glaze());
    ASSERT_TRUE(waitUntil([&] { return !agentSegment().lit; }));
    EXPECT_NE(agentSegment().detail, u"running"_s);
}

// A draft for the agent of a checkout whose pane shows the chat lands in the
// chat's composer; no agent starts for it.
TEST_F(AgentsAtWorkTest, ADraftForAChatAgentGoesToTheComposerAndStartsNothing)
{
    defaults.setBool(DefaultsKeys::claudePaneChat, true);
    state().codeRequests().setCodeRequest(CodeRequests::Request{
        .remotePath = u"acme/widgets"_s, .branch = u"glaze"_s, .draft = u"Read the review of glaze"_s});
    ClaudeChatView* chat = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        chat = m_window->findChild<ClaudeChatView*>();
        return chat && chat->isVisible() && chat->draft().text == u"Read the review of glaze"_s;
    }));
    EXPECT_TRUE(CheckoutPath::samePath(chat->checkout(), glaze()));
    EXPECT_EQ(ClaudeSessions::shared().session(glaze()), nullptr);
    EXPECT_TRUE(m_chats.all().isEmpty());
}

// The app as it starts under the test host, its windows lent to it as the
// executable lends them, with stub agents found by the login shell.
class AgentsAppTest : public testing::Test {
protected:
    AgentsAppTest()
    {
        m_home.set("STUB_DIR", m_stubs.root());
        m_stubs.putFirstInLoginShell(m_home.root());
        QDir().mkpath(folder(u"kiln"_s));
        QDir().mkpath(folder(u"glaze"_s));
        app.setBenchWindows(group.hooks());
        group.restore();
    }

    void TearDown() override
    {
        app.wide().chats()->stopSessions(folder(u"glaze"_s));
        bool stopped = false;
        ClaudeSessions::shared().stop(folder(u"kiln"_s), [&] { stopped = true; });
        EXPECT_TRUE(waitUntil([&] { return stopped; }));
    }

    QString folder(const QString& name) const { return m_home.path(name); }

    ScopedHome m_home;
    StubPrograms m_stubs;
    TavrinApp app;
    BenchWindows registry;
    BenchWindowGroup group{app, registry};
};

// Quitting while Claude Code works in a terminal in one checkout and behind
// the chat, mid-turn, in another asks first, counting both and naming each.
TEST_F(AgentsAppTest, QuittingCountsTheAgentsInTerminalsAndBehindTheChat)
{
    m_stubs.addAgent(u"claude"_s, chatAgent);
    ClaudeSessions::shared().ensureSession(folder(u"kiln"_s), CodingAgent::claude, u"Fire the kiln"_s);
    HeadlessSessions& chats = *app.wide().chats();
    ASSERT_TRUE(chats.start(u"Glaze the gears"_s, std::nullopt, {}, HeadlessSessions::Turn::desk, folder(u"glaze"_s)));
    ASSERT_TRUE(waitUntil([&] {
        return ClaudeSessions::shared().isRunning(folder(u"kiln"_s)) && chats.hasLiveSession(folder(u"glaze"_s));
    }));

    QString asked;
    QString said;
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no question";
            return;
        }
        asked = box->text();
        said = box->informativeText();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == u"Cancel"_s)
                QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_FALSE(app.quit());
    EXPECT_EQ(asked, u"Coding agents are running in 2 checkouts"_s);
    EXPECT_TRUE(said.contains(u"Claude Code in kiln is working"_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"Claude Code in glaze is working"_s)) << said.toStdString();
    EXPECT_EQ(group.windows().size(), 1) << "the windows stay";
}

// The window's title and the launcher count the agents that need the user:
// one asking in a terminal, one asking the phone's question behind the chat.
TEST_F(AgentsAppTest, TheWindowTitleCountsTheAgentsThatNeedTheUser)
{
    ASSERT_EQ(group.windows().size(), 1);
    BenchWindowRoot& window = *group.windows().first();
    EXPECT_EQ(window.windowTitle(), u"Tavrin"_s);
    // The same program in the terminal, where it says it asks, and behind the chat.
    m_stubs.addAgent(u"claude"_s,
                     "if [ -n \"$TAVRIN_AGENT_STATE\" ]; then printf asking > \"$TAVRIN_AGENT_STATE\"; fi\n" + chatAgent);
    QFile reply(m_stubs.root() + u"/reply1"_s);
    ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
    reply.write(askingReply);
    reply.close();
    ClaudeSessions::shared().ensureSession(folder(u"kiln"_s), CodingAgent::claude, std::nullopt);
    ASSERT_TRUE(app.wide().chats()->start(u"Glaze the gears"_s, std::nullopt, {}, HeadlessSessions::Turn::phone,
                                          folder(u"glaze"_s)));
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"Tavrin (2)"_s; }, std::chrono::seconds(30)))
        << window.windowTitle().toStdString();

    app.wide().chats()->stopSessions(folder(u"glaze"_s));
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"Tavrin (1)"_s; }))
        << window.windowTitle().toStdString();
}

} // namespace
