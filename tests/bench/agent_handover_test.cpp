#include "agents/agent_state_file.h"
#include "agents/branch_naming.h"
#include "agents/claude_sessions.h"
#include "agents/stub_agent_home.h"
#include "app/agent_handoff.h"
#include "app/app_state.h"
#include "app/menu_commands.h"
#include "bench/bench_code_section.h"
#include "bench/bench_fixture.h"
#include "bench/bench_window_root.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "chat/claude_session_view.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "codeview/claude_pane.h"
#include "codeview/code_view.h"
#include "model/remote_source.h"
#include "support/git_fixture.h"
#include "tasks/task_card.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// A repository whose "origin" is acme/widgets on GitHub, answered by a bare
// repository on disk that has moved on past the local main, a project on it
// with a task on the board, and a stub `claude` that the login shell of a
// throwaway home finds first: it records its arguments and folder, then
// works until it is stopped.
class AgentHandoverTest : public BenchFixture {
protected:
    void SetUp() override
    {
        m_git.init(u"widgets"_s);
        m_git.write(u"widgets/README.md"_s, "# Widgets\n");
        m_git.commit(u"widgets"_s, u"first"_s);
        const QString origin = m_git.path(u"origin.git"_s);
        m_git.git(u"widgets"_s, {u"clone"_s, u"--quiet"_s, u"--bare"_s, repository(), origin});
        m_git.git(u"widgets"_s, {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/acme/widgets.git"_s});
        m_git.git(u"widgets"_s,
                  {u"config"_s, u"url."_s + origin + u".insteadOf"_s, u"https://github.com/acme/widgets.git"_s});
        m_git.git(u"widgets"_s, {u"clone"_s, u"--quiet"_s, origin, m_git.path(u"other"_s)});
        m_git.write(u"other/news.txt"_s, "news\n");
        m_originHead = m_git.commit(u"other"_s, u"news"_s);
        m_git.git(u"other"_s, {u"push"_s, u"--quiet"_s, u"origin"_s, u"HEAD:main"_s});

        m_agent.claude("exec tail -f /dev/null\n");

        // As the app does when it starts.
        AgentHandoff::setBranchNamer(&BranchNaming::name);
        wide.setBranchPrefix(BranchPrefix::feature);
        m_window = std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt},
                                                     windows, *context, clock, deploys,
                                                     MenuCommands::Actions{.quit = [] {}});
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        workspace().repositories().addRepository(repository());
    }

    void TearDown() override
    {
        if (m_tree)
            ClaudeSessions::shared().stop(*m_tree);
        AgentHandoff::setBranchNamer({});
    }

    QString repository() const { return m_git.path(u"widgets"_s); }
    CodeWorkspace& workspace() { return m_window->rootView().sectionArea()->code().workspace(); }

    StubAgentHome m_agent;
    GitFixture m_git;
    QString m_originHead;
    std::unique_ptr<BenchWindowRoot> m_window;
    std::optional<QString> m_tree;
};

TEST_F(AgentHandoverTest, ATaskHandedFromTheBoardStartsItsAgentInANewWorktreeThatKeepsUncommittedWork)
{
    Project* project = addProject(u"Widgets"_s);
    addRemote(project, Provider::github)->setCachedDefaultBranch(u"main"_s);
    ProjectTask* task = addTask(project, u"Glaze the tiles"_s);
    task->setNote(u"Two coats,\nthen \"fire\" it."_s);
    AppState& state = m_window->state();

    TaskCard card(state, *context, clock, *task, *project);
    std::unique_ptr<QMenu> menu(card.makeMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    const auto hand = std::ranges::find_if(actions, [](QAction* action) { return action->text() == u"Hand to Agent"_s; });
    ASSERT_NE(hand, actions.cend());
    (*hand)->trigger();
    EXPECT_EQ(state.handover().handingOver()->title, u"Glaze the tiles"_s);

    const QString branch = u"feature/glaze-tiles"_s;
    const QString tree = m_git.path(u"widgets-feature-glaze-tiles"_s);
    m_tree = tree;
    ASSERT_TRUE(waitUntil([&] { return !m_agent.recorded(u"folder"_s).isEmpty(); })) << "the agent did not start";
    EXPECT_EQ(task->branchName(), branch);
    EXPECT_EQ(task->column(), TaskColumn::doing);
    // On the task's new branch, from origin's main after a fetch.
    EXPECT_EQ(m_git.git(tree, {u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}), branch);
    EXPECT_EQ(m_git.git(tree, {u"rev-parse"_s, u"HEAD"_s}), m_originHead);
    EXPECT_EQ(QDir(m_agent.recorded(u"folder"_s)).canonicalPath(), QDir(tree).canonicalPath());
    EXPECT_TRUE(m_agent.recorded(u"environment"_s)
                    .split(u'\n')
                    .contains(u"TAVRIN_AGENT_STATE="_s + AgentSignal::stateFilePath(tree)));
    const QStringList arguments = m_agent.arguments();
    ASSERT_EQ(arguments.size(), 5) << arguments.join(u" | "_s).toStdString();
    EXPECT_EQ(arguments.at(0), u"Please work on the task \u201CGlaze the tiles\u201D. Notes: Two coats, then \"fire\" "
                               u"it. "_s + AgentHandoff::workInstructions(branch));
    EXPECT_EQ(arguments.at(1), u"--settings"_s);
    EXPECT_TRUE(arguments.at(2).endsWith(u"/claude-settings.json"_s));
    EXPECT_EQ(arguments.at(3), u"--mcp-config"_s);
    EXPECT_TRUE(arguments.at(4).endsWith(u"/claude-mcp.json"_s));
    EXPECT_EQ(workspace().handoffs().handoffs().value(tree).branch, branch);
    EXPECT_EQ(workspace().handoffs().handoffs().value(tree).base, u"main"_s);
    EXPECT_TRUE(CheckoutPath::samePath(*workspace().checkout(), tree));
    // The agent pane shows the agent at work in its terminal, once the
    // window has laid out the code section the hand-over went to.
    const ClaudePane* pane = m_window->rootView().sectionArea()->code().view().agentPlace();
    EXPECT_TRUE(waitUntil([&] { return pane->sessionView() && pane->sessionView()->isVisibleTo(m_window.get()); }));
    EXPECT_EQ(pane->emptyText(), QString());

    // Merged while the agent still works on uncommitted changes: the
    // clean-up keeps everything.
    m_git.write(tree + u"/wip.txt"_s, "half done\n");
    state.codeRequests().setMergedBranch(
        CodeRequests::MergedBranch{u"acme/widgets"_s, branch, m_originHead, u"refs/heads/"_s + branch});
    ASSERT_TRUE(workspace().branchWork().cleanup());
    workspace().branchWork().cleanUp();
    ASSERT_TRUE(waitUntil([&] { return workspace().notice().has_value(); }));
    EXPECT_EQ(*workspace().notice(), u"The worktree stayed: it has changes that aren't committed, and Claude Code is "
                                     u"still working in it."_s);
    EXPECT_TRUE(QFile::exists(tree + u"/wip.txt"_s));
    EXPECT_TRUE(workspace().handoffs().contains(tree));
    EXPECT_TRUE(ClaudeSessions::shared().isRunning(tree));

    // The agent ends: the hand-over is over and its cover goes.
    ClaudeSessions::shared().stop(tree);
    EXPECT_TRUE(waitUntil([&] { return !state.handover().handingOver(); }));
}

} // namespace
