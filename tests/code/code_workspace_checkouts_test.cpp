/*
 * Runs a workspace against real git worktrees and checks how it lists, labels, opens and creates
 * them. Each test starts from the three checkouts made in SetUp, and openRepository then links the
 * repository, so the git state exists before the workspace reads it. Branch lists, new worktrees
 * and branch switches finish later than the call that starts them, hence the polling with
 * waitUntil. Choices meant to outlast the workspace are read back as JSON from m_defaults.
 */
#include "platform/defaults_keys.h"
#include "platform/uuid_text.h"
#include "workspace_fixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A repository with a linked worktree on "feature" and one on a detached HEAD,
// opened as a linked repository.
class CheckoutsTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the git commands below run inside the repo folder.
        WorkspaceTest::SetUp();
        // The folder is named differently from its branch, so a label that mixed up the two would
        // show.
        m_git.git(QStringLiteral("repo"), {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"),
                                           QStringLiteral("feature"), m_git.path(QStringLiteral("repo-feature"))});
        // Without --detach git would create a branch called loose for this folder, and no checkout
        // would be left without a branch.
        m_git.git(QStringLiteral("repo"), {QStringLiteral("worktree"), QStringLiteral("add"),
                                           QStringLiteral("--detach"), m_git.path(QStringLiteral("loose"))});
    }

    // Links the main checkout under m_id. The list of checkouts is filled by the time this
    // returns, so tests read it without waiting, unlike the branch list.
    std::unique_ptr<CodeWorkspace> openRepository()
    {
        auto workspace = openWorkspace();
        workspace->repositoryCheckouts().setRepository(m_id, checkout());
        return workspace;
    }

    QString feature() const { return m_git.path(QStringLiteral("repo-feature")); }
    QString loose() const { return m_git.path(QStringLiteral("loose")); }

    QUuid m_id = QUuid::createUuid();
};

TEST_F(CheckoutsTest, LabelsNameTheBranchAndTheFolder)
{
    auto workspace = openRepository();
    // The main checkout and the two worktrees. It is an ASSERT because the next line takes the
    // first entry, which an empty list does not have.
    ASSERT_EQ(workspace->checkouts().size(), 3);
    EXPECT_TRUE(workspace->checkouts().first().isMain);

    // The main checkout is the one folder whose two labels differ: the picker shows the branch
    // alone. The last folder is none of the three checkouts, so both labels fall back to its
    // folder name.
    const struct {
        QString folder;
        QString checkoutLabel;
        QString pickerLabel;
    } cases[] = {
        {checkout(), QStringLiteral("main \u2014 main checkout"), QStringLiteral("main")},
        {feature(), QStringLiteral("feature \u2014 repo-feature"), QStringLiteral("feature \u2014 repo-feature")},
        {loose(), QStringLiteral("detached \u2014 loose"), QStringLiteral("detached \u2014 loose")},
        {m_git.path(QStringLiteral("elsewhere")), QStringLiteral("elsewhere"), QStringLiteral("elsewhere")},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(workspace->checkoutLabel(each.folder), each.checkoutLabel) << each.folder.toStdString();
        EXPECT_EQ(workspace->pickerLabel(each.folder), each.pickerLabel) << each.folder.toStdString();
    }

    EXPECT_EQ(workspace->currentWorktree(), QStringLiteral("main"));
    EXPECT_EQ(workspace->linkedCheckouts().size(), 2);
    EXPECT_EQ(workspace->worktreeForBranch(QStringLiteral("feature"))->path, feature());
}

TEST_F(CheckoutsTest, FreeBranchesLeaveOutCheckedOutOnes)
{
    // Of the branches main, feature and spare, the first two are checked out in a worktree, which
    // leaves spare as the only free one.
    m_git.git(QStringLiteral("repo"), {QStringLiteral("branch"), QStringLiteral("spare")});
    auto workspace = openRepository();
    ASSERT_TRUE(waitUntil([&] { return workspace->branchWork().branches().local.contains(QStringLiteral("spare")); }));
    EXPECT_EQ(workspace->branchWork().freeBranches(), QStringList{QStringLiteral("spare")});
}

TEST_F(CheckoutsTest, AgentChoicesStartAfreshOverAnUnreadableDictionary)
{
    auto workspace = openRepository();
    // The number 4 is not a valid agent, and it spoils the whole dictionary: even the well-formed
    // entry for /a is ignored and reads as claude.
    m_defaults.setData(DefaultsKeys::codeAgents, R"({"/a": "codex", "/b": 4})");
    EXPECT_EQ(workspace->agent(QStringLiteral("/a")), CodingAgent::claude);

    int notified = 0;
    QObject::connect(workspace.get(), &CodeWorkspace::agentsChanged, [&] { ++notified; });
    workspace->setAgent(CodingAgent::codex, feature());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(workspace->agent(feature()), CodingAgent::codex);
    EXPECT_EQ(workspace->agent(checkout()), CodingAgent::claude);
    const QJsonObject stored = QJsonDocument::fromJson(*m_defaults.dataValue(DefaultsKeys::codeAgents)).object();
    // The write replaced the unreadable dictionary, so neither /a nor /b survives. The main
    // checkout reads as claude without having an entry.
    EXPECT_EQ(stored, QJsonObject({{feature(), QStringLiteral("codex")}}));
}

TEST_F(CheckoutsTest, OpeningRemembersTheCheckoutOfTheRepository)
{
    auto workspace = openRepository();
    ASSERT_TRUE(workspace->openCheckout(feature()));
    const QJsonObject stored = QJsonDocument::fromJson(*m_defaults.dataValue(DefaultsKeys::codeCheckouts)).object();
    // The stored object maps the repository's id, as text, to the folder last opened.
    EXPECT_EQ(stored.value(uuidText(m_id)).toString(), feature());
}

TEST_F(CheckoutsTest, TheAgentPaneStaysWhereAnAgentIsWorking)
{
    auto workspace = openRepository();
    // Captured by reference, so clearing it later changes what the callback reports without
    // installing a new one.
    bool busy = true;
    workspace->agents().agentAt = [&](const QString& folder) {
        return AgentAtWork{.working = busy && folder == feature()};
    };
    workspace->openCheckout(feature());
    ASSERT_EQ(workspace->claudeCheckout(), feature());

    // The pane follows the opened checkout only while no agent works in the folder it shows. Here
    // feature is busy, so the pane stays there although the main checkout opens.
    workspace->openCheckout(checkout());
    EXPECT_EQ(workspace->claudeCheckout(), feature());

    busy = false;
    workspace->openCheckout(loose());
    EXPECT_EQ(workspace->claudeCheckout(), loose());

    // A followed worktree that is gone gives way to the current checkout.
    workspace->setClaudeCheckout(feature());
    workspace->openCheckout(checkout());
    // Set again after the opening above, which moves the pane along now that no agent is busy.
    workspace->setClaudeCheckout(feature());
    m_git.git(QStringLiteral("repo"), {QStringLiteral("worktree"), QStringLiteral("remove"), feature()});
    workspace->reloadCheckouts();
    EXPECT_EQ(workspace->claudeCheckout(), checkout());
}

TEST_F(CheckoutsTest, ChangesMadeFromAnotherWorktreeReachALinkedOne)
{
    auto workspace = openRepository();
    workspace->openCheckout(feature());
    // Waits for the first reading of the branches, so that what appears later must come from
    // noticing the change.
    ASSERT_TRUE(
        waitUntil([&] { return workspace->branchWork().branches().local.contains(QStringLiteral("feature")); }));

    // Git runs in the main checkout while the workspace has feature open, and nothing here calls
    // reloadCheckouts: the workspace has to notice by itself. The list grows from three to four.
    m_git.git(QStringLiteral("repo"), {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"),
                                       QStringLiteral("later"), m_git.path(QStringLiteral("repo-later"))});
    EXPECT_TRUE(waitUntil([&] { return workspace->checkouts().size() == 4; }));
    EXPECT_TRUE(waitUntil([&] { return workspace->branchWork().branches().local.contains(QStringLiteral("later")); }));
    EXPECT_EQ(workspace->checkout(), feature());
}

TEST_F(CheckoutsTest, MakingAWorktreeOpensItOrSaysWhyNot)
{
    m_git.git(QStringLiteral("repo"), {QStringLiteral("branch"), QStringLiteral("task/login")});
    auto workspace = openRepository();
    workspace->branchWork().makeWorktree(QStringLiteral("task/login"));
    EXPECT_EQ(workspace->branchWork().makingWorktree(), QStringLiteral("task/login"));
    // An empty makingWorktree marks the end of the work, whether it succeeded or failed; the
    // notice tells which.
    ASSERT_TRUE(waitUntil([&] { return !workspace->branchWork().makingWorktree(); }));
    EXPECT_EQ(workspace->currentWorktree(), QStringLiteral("task/login"));
    EXPECT_TRUE(QDir(*workspace->checkout()).exists());
    EXPECT_EQ(workspace->checkouts().size(), 4);
    EXPECT_FALSE(workspace->notice()) << workspace->notice()->toStdString();

    // Git accepts no branch name that starts with a dash, so this attempt fails, and the worktree
    // opened before stays current.
    workspace->branchWork().makeWorktree(QStringLiteral("-x"));
    ASSERT_TRUE(waitUntil([&] { return !workspace->branchWork().makingWorktree(); }));
    ASSERT_TRUE(workspace->notice());
    EXPECT_TRUE(workspace->notice()->startsWith(QStringLiteral("Couldn't make a worktree for -x: ")))
        << workspace->notice()->toStdString();
    EXPECT_EQ(workspace->currentWorktree(), QStringLiteral("task/login"));
}

TEST_F(CheckoutsTest, ChoosingABranchOpensItsWorktreeOrSwitchesInPlace)
{
    auto workspace = openRepository();
    // The branch already has a worktree, so that one opens within the call and nothing is
    // switched.
    workspace->branchWork().chooseBranch(QStringLiteral("feature"), GitBranches::Creating::no);
    EXPECT_EQ(workspace->checkout(), feature());

    // With the create flag the current checkout moves to a new branch.
    workspace->branchWork().chooseBranch(QStringLiteral("feature-two"), GitBranches::Creating::yes);
    EXPECT_TRUE(workspace->branchWork().isSwitching());
    ASSERT_TRUE(waitUntil([&] { return !workspace->branchWork().isSwitching(); }));
    EXPECT_FALSE(workspace->notice());
    // Same folder, different branch: the switch happened inside the worktree that was open.
    EXPECT_EQ(workspace->checkout(), feature());
    EXPECT_EQ(workspace->currentWorktree(), QStringLiteral("feature-two"));
}

} // namespace
