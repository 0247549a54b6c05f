#include "code/workspace/checkout_path.h"
#include "workspace_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

namespace {

// A repository opened as a linked one, with a bare "origin" that has moved on
// past the local main, and the starts of agents the workspace asks for.
class HandoffTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        m_git.git(QStringLiteral("repo"), {QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--bare"),
                                           checkout(), m_git.path(QStringLiteral("origin.git"))});
        m_git.git(QStringLiteral("repo"),
                  {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                   m_git.path(QStringLiteral("origin.git"))});
        // Someone else's commit, on origin's main only.
        m_git.git(QStringLiteral("repo"), {QStringLiteral("clone"), QStringLiteral("--quiet"),
                                           m_git.path(QStringLiteral("origin.git")), m_git.path(QStringLiteral("other"))});
        m_git.write(QStringLiteral("other/news.txt"), "news\n");
        m_originHead = m_git.commit(QStringLiteral("other"), QStringLiteral("news"));
        m_git.git(QStringLiteral("other"), {QStringLiteral("push"), QStringLiteral("--quiet"), QStringLiteral("origin"),
                                            QStringLiteral("HEAD:main")});
    }

    std::unique_ptr<CodeWorkspace> openRepository()
    {
        auto workspace = openWorkspace();
        workspace->repositoryCheckouts().setRepository(QUuid::createUuid(), checkout());
        workspace->handover().startAgent = [this](const TaskHandover::AgentStart& start, std::function<void()> taken) {
            m_starts.append(start);
            taken();
        };
        return workspace;
    }

    static AgentHandoff::Brief brief(const QString& branch, std::optional<QString> base = std::nullopt)
    {
        return {.title = QStringLiteral("Glaze the tiles"),
                .note = QStringLiteral("Two coats."),
                .issue = QStringLiteral("#7"),
                .branch = branch,
                .base = std::move(base),
                .remotePath = QStringLiteral("acme/widgets")};
    }

    // Hands the brief over and waits until it ended; the number of times
    // `done` was called.
    int handOff(CodeWorkspace& workspace, const AgentHandoff::Brief& brief)
    {
        int done = 0;
        workspace.handOffTask(brief, [&done] { ++done; });
        EXPECT_TRUE(waitUntil([&] { return done > 0; }));
        settle();
        return done;
    }

    QString headOf(const QString& folder, const QString& ref = QStringLiteral("HEAD")) const
    {
        return m_git.git(folder, {QStringLiteral("rev-parse"), ref});
    }

    QString m_originHead;
    QList<TaskHandover::AgentStart> m_starts;
};

TEST_F(HandoffTest, ANewBranchGetsAWorktreeFromOriginsBaseAndItsAgentStartsThere)
{
    auto workspace = openRepository();
    EXPECT_EQ(handOff(*workspace, brief(QStringLiteral("task/glaze"), QStringLiteral("main"))), 1);

    const QString tree = m_git.path(QStringLiteral("repo-task-glaze"));
    ASSERT_TRUE(QDir(tree).exists());
    // Started from origin's main, fetched first, not from the stale local one.
    EXPECT_EQ(headOf(tree), m_originHead);
    EXPECT_EQ(m_git.run(tree, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{u}")})
                  .status,
              128)
        << "the new branch tracks nothing";
    EXPECT_TRUE(CheckoutPath::samePath(*workspace->checkout(), tree));
    EXPECT_EQ(workspace->claudeCheckout(), tree);
    EXPECT_TRUE(workspace->layout().flag(CodeLayout::Flag::showsClaude));
    EXPECT_FALSE(workspace->branchWork().makingWorktree());
    EXPECT_EQ(workspace->handoffs().handoffs().value(tree),
              (AgentHandoff::Handoff{QStringLiteral("task/glaze"), QStringLiteral("main"), QStringLiteral("Glaze the tiles"),
                                     QStringLiteral("#7"), QStringLiteral("acme/widgets"), std::nullopt}));
    ASSERT_EQ(m_starts.size(), 1);
    EXPECT_EQ(m_starts.first().folder, tree);
    EXPECT_EQ(m_starts.first().agent, CodingAgent::claude);
    EXPECT_TRUE(m_starts.first().prompt.startsWith(
        QStringLiteral("Please work on the task \u201CGlaze the tiles\u201D (issue #7). Notes: Two coats. You're on "
                       "the branch task/glaze")));
}

TEST_F(HandoffTest, ABranchWithACheckoutIsHandedOverThereAndKeepsItsPullRequest)
{
    const QString tree = m_git.path(QStringLiteral("repo-glaze"));
    m_git.git(QStringLiteral("repo"),
              {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"), QStringLiteral("glaze"), tree});
    auto workspace = openRepository();
    workspace->setAgent(CodingAgent::codex, tree);
    ASSERT_TRUE(workspace->handoffs().set(
        tree, {QStringLiteral("glaze"), QStringLiteral("main"), QStringLiteral("Old title"), {}, {}, 12}));

    EXPECT_EQ(handOff(*workspace, brief(QStringLiteral("glaze"))), 1);
    // No new worktree, the same folder: the handed task goes where it is.
    EXPECT_EQ(workspace->checkouts().size(), 2);
    ASSERT_EQ(m_starts.size(), 1);
    EXPECT_EQ(m_starts.first().folder, tree);
    EXPECT_EQ(m_starts.first().agent, CodingAgent::codex);
    const AgentHandoff::Handoff record = workspace->handoffs().handoffs().value(tree);
    EXPECT_EQ(record.title, QStringLiteral("Glaze the tiles"));
    EXPECT_EQ(record.pullRequest, 12);
}

TEST_F(HandoffTest, ASecondHandOverWhileAWorktreeIsMadeIsToldNotDropped)
{
    auto workspace = openRepository();
    int firstDone = 0;
    int secondDone = 0;
    workspace->handOffTask(brief(QStringLiteral("first")), [&] { ++firstDone; });
    ASSERT_EQ(workspace->branchWork().makingWorktree(), QStringLiteral("first"));
    AgentHandoff::Brief second = brief(QStringLiteral("second"));
    second.title = QStringLiteral("Fire the kiln");
    workspace->handOffTask(second, [&] { ++secondDone; });

    EXPECT_EQ(secondDone, 1);
    ASSERT_TRUE(workspace->notice());
    EXPECT_EQ(*workspace->notice(),
              QStringLiteral("\u201CFire the kiln\u201D wasn't handed over: the worktree for first is still being made. "
                             "Hand it over again once that one is open."));
    ASSERT_TRUE(waitUntil([&] { return firstDone > 0; }));
    settle();
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
    EXPECT_FALSE(QDir(m_git.path(QStringLiteral("repo-second"))).exists());
    ASSERT_EQ(m_starts.size(), 1);
    EXPECT_EQ(m_starts.first().folder, m_git.path(QStringLiteral("repo-first")));
}

TEST_F(HandoffTest, AWorktreeGitCannotMakeEndsTheHandOverWithTheReason)
{
    // The folder the worktree would take is someone else's.
    m_git.write(QStringLiteral("repo-glaze/keep.txt"), "mine\n");
    auto workspace = openRepository();
    EXPECT_EQ(handOff(*workspace, brief(QStringLiteral("glaze"))), 1);
    EXPECT_EQ(workspace->notice(),
              QStringLiteral("Couldn't make a worktree for glaze: repo-glaze already exists beside repo."));
    EXPECT_TRUE(QFile::exists(m_git.path(QStringLiteral("repo-glaze/keep.txt"))));
    EXPECT_TRUE(m_starts.isEmpty());
    EXPECT_TRUE(workspace->handoffs().handoffs().isEmpty());
    EXPECT_FALSE(workspace->branchWork().makingWorktree());
}

TEST_F(HandoffTest, AWorkspaceThatGoesWhileItsWorktreeIsMadeStillEndsTheHandOver)
{
    auto workspace = openRepository();
    int done = 0;
    workspace->handOffTask(brief(QStringLiteral("glaze")), [&done] { ++done; });
    ASSERT_TRUE(workspace->branchWork().makingWorktree());
    workspace.reset();
    EXPECT_EQ(done, 1);
    settle();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(m_starts.isEmpty());
}

// A draft reaches only the agent of the checkout shown, on the branch it was
// meant for, and never starts an agent on the default branch.
TEST_F(HandoffTest, ADraftGoesOnlyToTheAgentOfItsBranch)
{
    const QString tree = m_git.path(QStringLiteral("repo-glaze"));
    m_git.git(QStringLiteral("repo"),
              {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"), QStringLiteral("glaze"), tree});
    auto workspace = openRepository();
    bool mainBusy = false;
    workspace->agents().agentAt = [&](const QString& folder) {
        return AgentAtWork{.working = mainBusy && folder == checkout()};
    };
    QStringList typed;
    workspace->handover().typeDraft = [&](const QString& folder, CodingAgent, const QString& draft) {
        typed.append(folder + u'|' + draft);
    };
    struct Case {
        const char* name;
        QString shown;
        std::optional<QString> branch;
        bool agentOnMain;
        bool typesIt;
    };
    const QList<Case> cases{
        {"its own branch", tree, QStringLiteral("glaze"), false, true},
        {"no branch named", tree, std::nullopt, false, true},
        {"another branch's checkout", tree, QStringLiteral("kiln"), false, false},
        {"the default branch without an agent", checkout(), std::nullopt, false, false},
        {"the default branch with an agent at work", checkout(), QStringLiteral("main"), true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(workspace->openCheckout(test.shown));
        mainBusy = test.agentOnMain;
        typed.clear();
        workspace->layout().setPersistedFlag(false, CodeLayout::Flag::showsClaude);
        workspace->showAgent(QStringLiteral("Look at\nthis"), test.branch);
        EXPECT_EQ(typed, test.typesIt ? QStringList{test.shown + QStringLiteral("|Look at\nthis")} : QStringList());
        EXPECT_EQ(workspace->layout().flag(CodeLayout::Flag::showsClaude), test.typesIt);
    }
}

TEST(FirstPromptTest, SaysTheTaskItsWorkItsFilesAndHowToHandItBack)
{
    const QString instructions = AgentHandoff::workInstructions(QStringLiteral("fix/7-kiln"));
    struct Case {
        const char* name;
        AgentHandoff::Brief brief;
        QString prompt;
    };
    const QList<Case> cases{
        {"a note of several lines, trimmed",
         {.title = QStringLiteral("Fire the kiln"), .note = QStringLiteral("  Cone 6.\n\n\tSlowly  \n"),
          .branch = QStringLiteral("fix/7-kiln")},
         QStringLiteral("Please work on the task \u201CFire the kiln\u201D. Notes: Cone 6. Slowly ") + instructions},
        {"prepared work in place of the note, an issue",
         {.title = QStringLiteral("Upgrade"), .note = QStringLiteral("ignored"), .issue = QStringLiteral("#7"),
          .branch = QStringLiteral("fix/7-kiln"), .work = QStringLiteral("Bump  it.\n\nThen test.")},
         QStringLiteral("Please work on the task \u201CUpgrade\u201D (issue #7). Bump  it. Then test. ") + instructions},
        {"no note, attachments",
         {.title = QStringLiteral("Glaze"), .branch = QStringLiteral("fix/7-kiln"),
          .attachments = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png")),
                          QUrl::fromLocalFile(QStringLiteral("/tmp/c.pdf"))}},
         QStringLiteral("Please work on the task \u201CGlaze\u201D. Files are attached to the task: /tmp/a b.png, "
                        "/tmp/c.pdf. Read them there, or with Tavrin's read_attachment tool. ") +
             instructions},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(AgentHandoff::firstPrompt(test.brief), test.prompt);
    }
    AgentHandoff::Brief longNote{.title = QStringLiteral("Long"), .note = QString(2000, u'x'),
                                 .branch = QStringLiteral("fix/7-kiln")};
    EXPECT_TRUE(AgentHandoff::firstPrompt(longNote).contains(QStringLiteral("Notes: ") + QString(1200, u'x') + u' ' +
                                                             instructions.left(10)));
}

} // namespace
