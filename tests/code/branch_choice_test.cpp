/*
 * Puts BranchChoice through its requests to switch or create branches, with a real repository, a
 * workspace and a model store behind it. A request is either refused with a notice, held as
 * pending while an agent is at work, or passed to branchWork, which finishes the switch later.
 * Tests therefore wait for the switch before they compare git's current branch, the task's branch
 * name and the notice. After files are changed outside the workspace a rescan has to come first,
 * because the refusal rests on what the last scan saw.
 */
#include "code/workspace/branch_choice.h"
#include "code/workspace/checkout_path.h"
#include "model/bench_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"
#include "workspace_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// The location picker's branch requests over a repository made with the real
// git and a store of its own.
class BranchChoiceTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        m_git.git(u"repo"_s, {u"branch"_s, u"other"_s});
        m_project = m_context->insert(ModelObject::make<Project>(
            u"Kiln"_s, nullptr, Stage::planning, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        m_task = addTask(u"Fix login crash"_s, TaskColumn::doing);
        // The number becomes part of the suggested branch name: "#12" and "Fix login crash" give
        // "12-fix-login-crash", with "feature/" in front when that prefix is chosen.
        m_task->setIssueRef(u"#12"_s);
        // Saved here so that a later hasChanges() tells only of what the branch request did.
        ASSERT_TRUE(m_context->save());
        m_workspace = openWorkspace();
        m_workspace->repositoryCheckouts().setRepository(QUuid::createUuid(), checkout());
    }

    // The sort value is the number of tasks the project has before this one joins it, so tasks
    // keep the order in which they were added: 0 for the first, 1 for the next.
    ProjectTask* addTask(const QString& title, TaskColumn column)
    {
        ProjectTask* task = m_context->insert(
            ModelObject::make<ProjectTask>(title, QString(), column, Priority::medium, NextKind::doIt, std::nullopt,
                                           QDateTime::currentDateTimeUtc(), double(m_project->tasks().size())));
        task->setProject(m_project);
        return task;
    }

    QString currentBranch() const { return m_git.git(u"repo"_s, {u"branch"_s, u"--show-current"_s}); }
    bool hasBranch(const QString& branch) const
    {
        return m_git.run(u"repo"_s, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/"_s + branch}).status ==
               0;
    }
    // Returns at once when no switch is running, so it does not show that one began; callers check
    // the branch or the notice afterwards.
    void waitForSwitch()
    {
        EXPECT_TRUE(waitUntil([&] { return !m_workspace->branchWork().isSwitching(); }));
    }

    std::unique_ptr<ModelContext> m_context =
        std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema()}}));
    // This and m_task point to objects inserted into m_context and are good only while it lives.
    Project* m_project = nullptr;
    ProjectTask* m_task = nullptr;
    std::unique_ptr<CodeWorkspace> m_workspace;
};

// A task takes its branch name only once the window is on that branch: a
// switch refused for changed files or by git leaves it as it was, offered
// again, with the reason in the notice.
TEST_F(BranchChoiceTest, ATaskKeepsItsBranchNameOnlyAfterTheSwitchSucceeded)
{
    const QString name = u"feature/12-fix-login-crash"_s;
    BranchChoice choice(m_workspace->branchWork(), m_workspace->repositoryCheckouts(), m_workspace->agents(),
                        *m_context);
    EXPECT_EQ(BranchChoice::offeredTasks(*m_project), QList<ProjectTask*>{m_task});

    write(u"README.md"_s, "# Changed\n");
    rescanNow(*m_workspace);
    choice.branchForTask(*m_task, BranchPrefix::feature);
    EXPECT_FALSE(m_task->branchName());
    EXPECT_EQ(m_workspace->notice(), m_workspace->branchWork().switchRefusal());
    // The refusal comes before git is asked, so no branch is left behind either.
    EXPECT_FALSE(hasBranch(name));
    m_git.git(u"repo"_s, {u"checkout"_s, u"--"_s, u"README.md"_s});
    rescanNow(*m_workspace);

    // With the name already taken, git itself refuses to create the branch. This failure arrives
    // only once the switch has been tried, unlike the one above.
    m_git.git(u"repo"_s, {u"branch"_s, name});
    choice.branchForTask(*m_task, BranchPrefix::feature);
    waitForSwitch();
    EXPECT_FALSE(m_task->branchName());
    ASSERT_TRUE(m_workspace->notice());
    EXPECT_TRUE(m_workspace->notice()->startsWith(u"Couldn't switch to "_s + name))
        << m_workspace->notice()->toStdString();
    EXPECT_EQ(BranchChoice::offeredTasks(*m_project), QList<ProjectTask*>{m_task});
    EXPECT_EQ(currentBranch(), u"main"_s);
    // Frees the name so that the third attempt can create it.
    m_git.git(u"repo"_s, {u"branch"_s, u"-D"_s, name});

    choice.branchForTask(*m_task, BranchPrefix::feature);
    waitForSwitch();
    EXPECT_EQ(currentBranch(), name);
    EXPECT_EQ(m_task->branchName(), name);
    // The branch name was saved as well as set; otherwise the context would still have a change
    // pending.
    EXPECT_FALSE(m_context->hasChanges());
    EXPECT_TRUE(BranchChoice::offeredTasks(*m_project).isEmpty());
}

// Typed names are trimmed and their spaces made dashes; a name git would read
// as an option or refuse never reaches it.
TEST_F(BranchChoiceTest, TypedNamesAreTidiedAndNamesGitWouldRefuseStopBeforeIt)
{
    BranchChoice choice(m_workspace->branchWork(), m_workspace->repositoryCheckouts(), m_workspace->agents(),
                        *m_context);
    EXPECT_EQ(choice.namingMessage(), u"Made from main, and switched to here."_s);
    for (const QString& refused : {u"--detach"_s, u"-f"_s, u"a..b"_s, u"HEAD"_s}) {
        choice.createNamedBranch(refused);
        // Checked straight after the call, without waiting: a refused name must not even start a
        // switch.
        EXPECT_FALSE(m_workspace->branchWork().isSwitching());
        ASSERT_TRUE(m_workspace->notice());
        EXPECT_TRUE(m_workspace->notice()->startsWith(u"Couldn't switch to "_s + refused + u": "_s));
        EXPECT_EQ(currentBranch(), u"main"_s);
    }
    // Nothing is left after trimming, so no switch starts.
    choice.createNamedBranch(u"   "_s);
    EXPECT_FALSE(m_workspace->branchWork().isSwitching());

    // The outer blanks and the tab are trimmed and the inner space becomes a dash, which gives
    // "spike-one".
    choice.createNamedBranch(u" \tspike one  "_s);
    waitForSwitch();
    EXPECT_EQ(currentBranch(), u"spike-one"_s);
    // The refused names above left a notice; a successful switch leaves none.
    EXPECT_FALSE(m_workspace->notice());
}

// With an agent at work in the checkout a switch waits for the user's word;
// changed files refuse without asking; cancelling leaves the task alone.
TEST_F(BranchChoiceTest, AnAgentAtWorkAsksFirst)
{
    // Stands in for the lookup of running agents and reports one only for this checkout, compared
    // as a path rather than as text.
    m_workspace->agents().agentAt = [this](const QString& folder) {
        return AgentAtWork{.working = CheckoutPath::samePath(folder, checkout())};
    };
    BranchChoice choice(m_workspace->branchWork(), m_workspace->repositoryCheckouts(), m_workspace->agents(),
                        *m_context);

    choice.requestSwitch(u"other"_s, GitBranches::Creating::no);
    EXPECT_EQ(choice.pending(), (BranchChoice::Pending{u"other"_s, GitBranches::Creating::no}));
    EXPECT_FALSE(m_workspace->branchWork().isSwitching());
    choice.answer(BranchChoice::Answer::cancel);
    EXPECT_FALSE(choice.pending());
    EXPECT_EQ(currentBranch(), u"main"_s);

    write(u"README.md"_s, "# Changed\n");
    rescanNow(*m_workspace);
    choice.requestSwitch(u"other"_s, GitBranches::Creating::no);
    // The agent is still at work here, so an empty pending shows that changed files are checked
    // before the question is asked.
    EXPECT_FALSE(choice.pending());
    EXPECT_EQ(m_workspace->notice(), m_workspace->branchWork().switchRefusal());
    m_git.git(u"repo"_s, {u"checkout"_s, u"--"_s, u"README.md"_s});
    rescanNow(*m_workspace);

    choice.branchForTask(*m_task, BranchPrefix::none);
    // The held request already has the full name and Creating::yes, since the task's branch does
    // not exist yet.
    EXPECT_EQ(choice.pending(), (BranchChoice::Pending{u"12-fix-login-crash"_s, GitBranches::Creating::yes}));
    choice.answer(BranchChoice::Answer::cancel);
    EXPECT_FALSE(m_task->branchName());

    choice.branchForTask(*m_task, BranchPrefix::none);
    // Takes up the held request. The task must still get its name once the switch succeeds,
    // although the answer came in a separate call.
    choice.answer(BranchChoice::Answer::switchAnyway);
    waitForSwitch();
    EXPECT_EQ(currentBranch(), u"12-fix-login-crash"_s);
    EXPECT_EQ(m_task->branchName(), u"12-fix-login-crash"_s);
}

// Only live tasks without a branch that are not done are offered, 15 at most.
TEST_F(BranchChoiceTest, OffersTheFirstFifteenTasksWithoutABranch)
{
    // This task and the next are added ahead of the numbered ones, so either would take up a place
    // in the list if it were not filtered out.
    addTask(u"Done already"_s, TaskColumn::done);
    addTask(u"Has one"_s, TaskColumn::todo)->setBranchName(u"has-one"_s);
    for (int index = 0; index < 20; ++index)
        addTask(u"Task %1"_s.arg(index), TaskColumn::backlog);
    const QList<ProjectTask*> offered = BranchChoice::offeredTasks(*m_project);
    ASSERT_EQ(offered.size(), BranchChoice::offeredLimit);
    EXPECT_EQ(offered.first(), m_task);
    // The fixture's task takes the first place and "Task 0" to "Task 13" the other fourteen, which
    // makes 15; "Task 14" to "Task 19" are cut off.
    EXPECT_EQ(offered.last()->title(), u"Task 13"_s);
}

} // namespace
