/*
 * Runs AgentHandoff against real git repositories to check when an agent's branch is pushed, when
 * its work counts as ready, and what its pull request says. Commits flow from a seed repository to
 * a bare origin, then to the clone "widgets" and its worktree "glaze", where the agent works.
 * publish() compares the worktree with the base named in m_handoff, and the tests read the result
 * from origin itself. The pull request body needs no repository and is checked as plain text.
 */
#include "code/workspace/agent_publish.h"
#include "support/git_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PublishedKind = AgentHandoff::Published::Kind;

namespace {

// A repository cloned from a bare origin that has main, with a worktree on
// the agent's branch "glaze".
class AgentPublishTest : public testing::Test {
protected:
    // The steps depend on each other: the seed needs its commit before the bare clone so that
    // origin has a main, and the worktree's new branch starts from the commit the clone brought.
    void SetUp() override
    {
        m_git.init(u"seed"_s);
        m_git.write(u"seed/README.md"_s, "# Widgets\n");
        m_git.commit(u"seed"_s, u"first"_s);
        m_git.git(m_git.root(), {u"clone"_s, u"--quiet"_s, u"--bare"_s, m_git.path(u"seed"_s), origin()});
        m_git.git(m_git.root(), {u"clone"_s, u"--quiet"_s, origin(), m_git.path(u"widgets"_s)});
        // A linked worktree shares branches and remote settings with its clone, so what the tests
        // change in "widgets" also holds in "glaze".
        m_git.git(u"widgets"_s, {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"glaze"_s, worktree()});
    }

    QString origin() const { return m_git.path(u"origin.git"_s); }
    QString worktree() const { return m_git.path(u"glaze"_s); }
    AgentHandoff::Published publish() const { return AgentHandoff::publish(m_handoff, worktree(), {}); }
    // Asks the bare repository directly, not the clone's record of it. With --verify and --quiet a
    // missing branch prints nothing, so an empty string means origin does not have it.
    QString onOrigin(const QString& branch) const
    {
        return m_git.run(origin(), {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/"_s + branch})
            .stdout.trimmed();
    }

    GitFixture m_git;
    AgentHandoff::Handoff m_handoff{.branch = u"glaze"_s, .base = u"main"_s, .title = u"Glaze the gears"_s};
};

TEST_F(AgentPublishTest, TheBranchGoesToOriginOnceItHasCommitsOfItsOwn)
{
    // The branch still stands on the same commit as main, so there is nothing of its own to push.
    EXPECT_EQ(publish().kind, PublishedKind::nothingYet);
    EXPECT_TRUE(onOrigin(u"glaze"_s).isEmpty());

    m_git.write(u"glaze/gear.c"_s, "int gear;\n");
    const QString head = m_git.commit(u"glaze"_s, u"gear"_s);
    EXPECT_EQ(publish().kind, PublishedKind::pushed);
    EXPECT_EQ(onOrigin(u"glaze"_s), head);

    // Nothing new: told from what the worktree knows of origin, without
    // reaching it.
    m_git.git(u"widgets"_s, {u"remote"_s, u"set-url"_s, u"origin"_s, m_git.path(u"gone.git"_s)});
    EXPECT_EQ(publish().kind, PublishedKind::upToDate);

    // A push that fails says why and changes nothing.
    m_git.write(u"glaze/gear.c"_s, "int gear = 2;\n");
    m_git.commit(u"glaze"_s, u"second gear"_s);
    const AgentHandoff::Published failed = publish();
    EXPECT_EQ(failed.kind, PublishedKind::failed);
    EXPECT_TRUE(failed.message.startsWith(u"git push failed"_s)) << failed.message.toStdString();
    // Origin is read by its own path, so the changed remote does not matter here; it still has the
    // first gear commit.
    EXPECT_EQ(onOrigin(u"glaze"_s), head);
}

TEST_F(AgentPublishTest, AnAgentOnAnotherBranchPushesNothing)
{
    m_git.git(u"glaze"_s, {u"switch"_s, u"--quiet"_s, u"-c"_s, u"elsewhere"_s});
    // Gives the new branch a commit of its own, so that the refusal is about the branch and not
    // about a lack of work.
    m_git.commit(u"glaze"_s, u"elsewhere"_s);
    const AgentHandoff::Published published = publish();
    EXPECT_EQ(published.kind, PublishedKind::offBranch);
    EXPECT_EQ(published.branch, u"elsewhere"_s);
    EXPECT_EQ(published.text(), u"offBranch(elsewhere)"_s);
    EXPECT_TRUE(onOrigin(u"elsewhere"_s).isEmpty());
}

TEST_F(AgentPublishTest, ABaseOriginLacksIsComparedAsTheLocalBranch)
{
    // The task started from a local branch with a commit origin never saw:
    // that commit is not the agent's.
    m_git.git(u"widgets"_s, {u"branch"_s, u"local-base"_s});
    m_git.commit(u"widgets"_s, u"only here"_s);
    // Moves local-base onto the new commit. The clone's main is there too, while origin's main
    // stays one commit behind.
    m_git.git(u"widgets"_s, {u"branch"_s, u"-f"_s, u"local-base"_s});
    m_git.git(u"glaze"_s, {u"reset"_s, u"--quiet"_s, u"--hard"_s, u"local-base"_s});
    m_handoff.base = u"local-base"_s;
    EXPECT_EQ(publish().kind, PublishedKind::nothingYet);
    // The local main also contains the commit, so comparing with it would give nothingYet again.
    // The push shows that a base origin does have is taken from origin, where the branch is one
    // commit ahead.
    m_handoff.base = u"main"_s;
    EXPECT_EQ(publish().kind, PublishedKind::pushed);
}

// A merge stopped on a conflict holds work that is not committed: the
// hand-in waits for it rather than handing in what is committed around it.
TEST_F(AgentPublishTest, AMergeStoppedOnAConflictIsNotReadyToHandIn)
{
    m_git.write(u"glaze/README.md"_s, "# Glazed widgets\n");
    const QString head = m_git.commit(u"glaze"_s, u"glaze"_s);
    m_git.write(u"widgets/README.md"_s, "# Polished widgets\n");
    m_git.commit(u"widgets"_s, u"polish"_s);
    // Both sides rewrote the same line of README.md, so git stops and exits non-zero. The worktree
    // sees the clone's local main, and no fetch is needed.
    ASSERT_NE(m_git.run(u"glaze"_s, {u"merge"_s, u"--quiet"_s, u"main"_s}).status, 0);

    const AgentHandoff::WorkCheck checked = AgentHandoff::checkWork(m_handoff, worktree());
    EXPECT_EQ(checked.kind, AgentHandoff::WorkCheck::Kind::uncommitted);
    // The one changed file is the conflicted README.md.
    EXPECT_EQ(checked.changed, 1);
    EXPECT_EQ(m_git.git(u"glaze"_s, {u"rev-parse"_s, u"HEAD"_s}), head);
}

TEST(AgentPullRequestBodyTest, TheBodyNamesTheWorkTheAgentAndTheIssue)
{
    const QString attribution = u"Work on “Add export”, done by Claude Code in Tavrin on a branch of its own."_s;
    const QString draft = u"A draft while the work goes on; it is marked ready when it is handed in for review."_s;
    // The parts are joined by blank lines: the summary if there is one, the attribution, the draft
    // sentence only without a summary, and the closing line only with an issue. An empty string
    // must act like an absent value, or the last case would end in a bare "Closes".
    const struct {
        const char* name;
        std::optional<QString> issue;
        std::optional<QString> summary;
        QString body;
    } cases[] = {
        {"draft with an issue", u"#7"_s, std::nullopt, attribution + u"\n\n"_s + draft + u"\n\nCloses #7"_s},
        {"summary first", u"#7"_s, u"Adds CSV export"_s, u"Adds CSV export\n\n"_s + attribution + u"\n\nCloses #7"_s},
        {"empty summary and issue count as none", u""_s, u""_s, attribution + u"\n\n"_s + draft},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const AgentHandoff::Handoff handoff{
            .branch = u"export"_s, .base = u"main"_s, .title = u"Add export"_s, .issue = entry.issue};
        EXPECT_EQ(AgentHandoff::pullRequestBody(handoff, u"Claude Code"_s, entry.summary), entry.body);
    }
}

} // namespace
