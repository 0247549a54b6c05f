#include "agents/approval_card.h"
#include "agents/chat_composer.h"
#include "agents/chat_desk.h"
#include "agents/claude_sessions.h"
#include "agents/headless_sessions.h"
#include "agents/headless_sessions_fixture.h"
#include "agents/stub_program.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "chat/chat_view.h"
#include "code_view_fixture.h"
#include "codeview/agent_pane_header.h"
#include "codeview/agent_pane_rules.h"
#include "codeview/agent_place.h"
#include "codeview/hand_off_chooser.h"
#include "codeview/task_choice.h"
#include "platform/defaults_keys.h"
#include "support/render_screens.h"
#include "ui/glyph_button.h"
#include "ui/quiet_button.h"
#include "ui/rounded_field.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

TEST(AgentPaneRulesTest, WhatThePaneShows)
{
    using Main = AgentPaneRules::Main;
    struct Case {
        const char* name;
        AgentPaneRules::Inputs inputs;
        CodingAgent agent;
        Main main;
        std::optional<QString> handOffBranch;
    };
    const std::optional<QString> main = u"main"_s;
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
    for (const Case& c : cases) {
        const AgentPaneRules rules = AgentPaneRules::of(c.inputs);
        EXPECT_EQ(rules.currentAgent, c.agent) << c.name;
        EXPECT_EQ(rules.main, c.main) << c.name;
        EXPECT_EQ(rules.handOffBranch, c.handOffBranch) << c.name;
    }
    EXPECT_EQ(AgentPaneRules::of({.storedAgent = CodingAgent::codex, .onDefaultBranch = true}).chooserBranch,
              u"main"_s);
}

// The pane in a code view over a real repository, with headless sessions
// whose agent is a stand-in that replays recorded stream-json.
class AgentPlaceTest : public CodeViewTest {
protected:
    void SetUp() override
    {
        CodeViewTest::SetUp();
        m_stubs.addAgent(u"claude"_s, headless_fixture::replayingAgent);
        m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    }

    HeadlessSessions::Host stubHost()
    {
        return {.program = [this] { return std::optional(m_stubs.bin() + u"/claude"_s); },
                .shell = [] { return u"/bin/sh"_s; },
                .commands = [](const QString&) { return CommandsAllowed::Commands::ask; },
                .environment =
                    [this] {
                        QProcessEnvironment environment;
                        environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
                        environment.insert(u"STUB_DIR"_s, m_stubs.root());
                        return environment;
                    },
                .home = [this] { return m_stubs.root(); },
                .signal = [](AgentSignal::Kind, const QString&) {},
                .turnEnded = [](const QString&) {},
                .terminal = [](const QString&) { return std::nullopt; }};
    }

    AgentPlace& pane(bool chat)
    {
        m_defaults.setBool(DefaultsKeys::claudePaneChat, chat);
        CodeView& view = makeView({1200, 800});
        linkRepository();
        view.agentPlace()->setApp({.state = &m_state, .chats = &m_chats, .defaults = &m_defaults});
        view.agentPlace()->confirm = [this](const AgentPlace::Confirmation& question) {
            m_asked << question.title;
            return false;
        };
        QCoreApplication::processEvents();
        return *view.agentPlace();
    }

    void reply(int n, const QByteArray& lines) const
    {
        QFile file(m_stubs.root() + u"/reply"_s + QString::number(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }

    StubPrograms m_stubs;
    HeadlessSessions m_chats{stubHost()};
    AppWide m_wide{m_defaults};
    AppState m_state{m_wide, std::nullopt, std::nullopt};
    QStringList m_asked;
};

TEST_F(AgentPlaceTest, InChatModeAMessageReachesTheAgentAndACommandIsApprovedFromTheCard)
{
    reply(
        1,
        headless_fixture::initLine +
            R"({"type":"assistant","message":{"content":[{"type":"text","text":"Let me build."},{"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"make"}}]}})"
            "\n"
            R"({"type":"control_request","request_id":"req-7","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"make"}}})"
            "\n");
    reply(2, R"({"type":"assistant","message":{"content":[{"type":"text","text":"Built."}]}})"
             "\n"
             R"({"type":"result","subtype":"success","is_error":false,"result":"Built."})"
             "\n");
    AgentPlace& place = pane(true);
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        const HeadlessSession* session = m_chats.session(m_workspace.claudeCheckout().value_or(QString()));
        return session && session->status == AgentSessionStatus::idle;
    }));
    auto* back = qobject_cast<ChatComposer*>(place.chatView()->bottomWidget());
    ASSERT_TRUE(back);
    EXPECT_TRUE(waitUntil([&] { return back->field().hasFocus(); })) << "and back to the composer";
    EXPECT_TRUE(m_stubs.recorded(u"stdin"_s).contains(u"\"request_id\":\"req-7\""_s));
    EXPECT_TRUE(m_stubs.recorded(u"stdin"_s).contains(u"\"behavior\":\"allow\""_s));
}

TEST_F(AgentPlaceTest, TheHeaderSwitchesModesAndTheHistoryStartsANewChat)
{
    AgentPlace& place = pane(false);
    EXPECT_EQ(place.chatView(), nullptr);
    EXPECT_FALSE(place.emptyText().isEmpty()) << "under the test host no agent starts";
    EXPECT_TRUE(place.header().chatToggle().isVisible());
    QTest::mouseClick(&place.header().chatToggle(), Qt::LeftButton);
    ASSERT_TRUE(place.chatView());
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::claudePaneChat), true);

    // Agent menu: Claude Code checked and not offered again; Codex is.
    const std::unique_ptr<QMenu> agents = place.agentMenu();
    ASSERT_EQ(agents->actions().size(), 2);
    EXPECT_EQ(agents->actions().at(0)->text(), u"Claude Code  \u2713"_s);
    EXPECT_FALSE(agents->actions().at(0)->isEnabled());
    agents->actions().at(1)->trigger();
    EXPECT_EQ(place.rules().currentAgent, CodingAgent::codex) << "nothing ran: switched at once";
    EXPECT_FALSE(place.header().chatToggle().isVisible()) << "Codex has no chat";
    EXPECT_EQ(place.chatView(), nullptr);
    EXPECT_TRUE(m_asked.isEmpty());

    place.chooseAgent(CodingAgent::claude);
    const std::unique_ptr<QMenu> history = place.historyMenu();
    ASSERT_FALSE(history->actions().isEmpty());
    EXPECT_EQ(history->actions().first()->text(), u"New Conversation"_s);
    history->actions().first()->trigger();
    EXPECT_TRUE(m_chats.hasShown(*m_workspace.claudeCheckout()));
    EXPECT_EQ(m_chats.session(*m_workspace.claudeCheckout()), nullptr);

    QTest::mouseClick(&place.header().closeButton(), Qt::LeftButton);
    EXPECT_FALSE(m_workspace.layout().flag(CodeLayout::Flag::showsClaude));
}

TEST_F(AgentPlaceTest, CodexOnTheDefaultBranchOffersTheProjectsOpenTasks)
{
    Project* project = addProject(u"Tiles"_s, u"me"_s, u"tiles"_s);
    struct Row {
        QString title;
        TaskColumn column;
        double sortIndex;
    };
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

    m_workspace.setAgent(CodingAgent::codex, m_git.path(u"repo"_s));
    AgentPlace& place = pane(false);
    m_view->agentPlace()->setProject(project);
    QCoreApplication::processEvents();
    ASSERT_TRUE(place.chooser()) << "Codex does not start on the default branch";
    EXPECT_EQ(place.chooser()->choices().size(), 5);
    EXPECT_EQ(place.chooser()->choices().at(0)->titleText(), u"First"_s);
    EXPECT_EQ(place.chooser()->choices().at(0)->toolTip(), u"Hand this to the agent, on a branch of its own"_s);
    // Blanks typed change nothing.
    QTest::keyClicks(place.chooser()->field().field(), u"   "_s);
    QTest::keyClick(place.chooser()->field().field(), Qt::Key_Return);
    EXPECT_EQ(project->liveTasks().size(), 6);
}

TEST_F(AgentPlaceTest, Screens)
{
    reply(
        1,
        headless_fixture::initLine +
            R"({"type":"assistant","message":{"content":[{"type":"text","text":"I'll run the tests first."},{"type":"tool_use","id":"toolu_1","name":"Bash","input":{"command":"ctest --output-on-failure"}}]}})"
            "\n"
            R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Bash","tool_use_id":"toolu_1","input":{"command":"ctest --output-on-failure"}}})"
            "\n");
    AgentPlace& place = pane(true);
    m_view->resize(1200, 640);
    const auto render = [&](const QString& name) { renderScreens(place, u"agents"_s, name, m_view.get()); };
    render(u"pane-chat-empty"_s);
    // Claude Code on the default branch offers the hand-over in a popover.
    ASSERT_TRUE(place.handOffButton().isVisible());
    QTest::mouseClick(&place.handOffButton(), Qt::LeftButton);
    HandOffChooser* popover = place.findChild<HandOffChooser*>(u"handOffChooser"_s);
    ASSERT_TRUE(popover);
    renderScreens(*popover->window(), u"agents"_s, u"hand-off-popover"_s, popover->window());
    popover->window()->close();
    // The History menu with its sections and the commands toggle.
    const std::unique_ptr<QMenu> history = place.historyMenu();
    history->popup(m_view->mapToGlobal(QPoint(700, 40)));
    renderScreens(*history, u"agents"_s, u"history-menu"_s, m_view.get());
    history->close();
    place.desk()->setDraft(u"Why do the tile tests fail?"_s);
    place.desk()->send();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ApprovalCard*>(place.chatView()->bottomWidget()) != nullptr; }));
    render(u"pane-chat-approval"_s);
    QTest::mouseClick(&place.header().chatToggle(), Qt::LeftButton);
    render(u"pane-terminal"_s);
    m_workspace.setAgent(CodingAgent::codex, m_git.path(u"repo"_s));
    QCoreApplication::processEvents();
    ASSERT_TRUE(place.chooser());
    place.chooser()->field().setFocus();
    render(u"pane-codex-hand-off-chooser"_s);
}

} // namespace
