/*
 * Drives a live SourceControl object, whose reads and operations work on the thread pool and apply
 * their results on the test's thread through the event loop. A test picks a checkout with read,
 * starts work with perform, and polls until the state, the busy text or the problem shows the
 * outcome. Where the overlap of two pieces of work matters, a semaphore holds one of them on the
 * pool until the test lets go.
 */
#include "git/source_control.h"

#include "source_control_environment.h"
#include "support/git_fixture.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An upper limit for each wait. It must stay below the 60 seconds that the hanging remote sleeps,
// or the stop test could pass merely because the helper ended.
constexpr auto wait = 30s;

// Two repositories told apart by their branch names.
class SourceControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The switch comes before the commit, so the first commit of each repository lands on the
        // branch that identifies it.
        for (const auto& [folder, branch] : {std::pair{first, u"first-branch"_s}, {second, u"second-branch"_s}}) {
            fixture.init(folder);
            fixture.git(folder, {u"switch"_s, u"-q"_s, u"-c"_s, branch});
            fixture.commit(folder, u"start"_s);
        }
    }

    bool waitForBranch(const QString& branch)
    {
        // The state is empty until a read has finished and again after the checkout changes, so it
        // is tested before the branch is.
        return waitUntil([&] { return control.state() && control.state()->branch == branch; }, wait);
    }

    bool waitUntilIdle()
    {
        return waitUntil([&] { return !control.busy(); }, wait);
    }

    // Waits until nothing is left running on the pool and every result has
    // been applied here, including any work those results started.
    static bool settle()
    {
        // Delivering the posted results may start new work on the pool. The thread count is
        // therefore checked last, and the whole round is repeated while anything is running.
        return waitUntil(
            [] {
                QThreadPool::globalInstance()->waitForDone();
                QCoreApplication::sendPostedEvents();
                return QThreadPool::globalInstance()->activeThreadCount() == 0;
            },
            wait);
    }

    SourceControlEnvironment environment;
    GitFixture fixture;
    const QString first = fixture.path(u"first"_s);
    const QString second = fixture.path(u"second"_s);
    // Declared last, so it is destroyed first, while the repositories and the git environment
    // still exist.
    SourceControl control;
};

TEST_F(SourceControlTest, ReadsTheStatusOfTheCheckout)
{
    // Connected before the read, because the signal is expected during the call itself: the count
    // is checked without waiting.
    QSignalSpy checkoutChanges(&control, &SourceControl::checkoutChanged);
    control.read(first);
    EXPECT_EQ(control.checkout(), first);
    EXPECT_EQ(checkoutChanges.count(), 1);
    EXPECT_TRUE(waitForBranch(u"first-branch"_s));
}

TEST_F(SourceControlTest, RepeatReadsFoldIntoOneMorePass)
{
    QSignalSpy stateChanges(&control, &SourceControl::stateChanged);
    control.read(first);
    // Written while the first read may be running, so only a pass that starts later is sure to see
    // the file.
    fixture.write(u"first/new"_s, "x");
    control.read(first);
    control.read(first);
    // The pass that started before the file existed may or may not see it; the
    // one repeat afterwards must.
    EXPECT_TRUE(waitUntil([&] { return control.state() && control.state()->unstaged.size() == 1; }, wait));
    // Three reads may change the state at most twice: once for the pass in flight, and once for
    // the single repeat that stands for the other two.
    EXPECT_LE(stateChanges.count(), 2);
}

TEST_F(SourceControlTest, ARepeatReadReadsTheCheckoutCurrentThen)
{
    control.read(first);
    // Moved while the first read is in flight: the state is cleared at once,
    // the old result is dropped, and the repeat pass reads the new checkout
    // without another read being asked for.
    control.read(second);
    EXPECT_EQ(control.checkout(), second);
    EXPECT_FALSE(control.state());
    EXPECT_TRUE(waitForBranch(u"second-branch"_s));
    // Lets any late result of the first read arrive, which would put the wrong branch back if it
    // were applied.
    ASSERT_TRUE(settle());
    EXPECT_EQ(control.state()->branch, u"second-branch"_s);
}

TEST_F(SourceControlTest, ReadingNoFolderClearsEverything)
{
    control.read(first);
    ASSERT_TRUE(waitForBranch(u"first-branch"_s));
    // A failure is set up so that there is a problem to clear, besides the checkout and the state.
    control.perform(u"Failing…"_s, [](const QString&) { return GitCommand::Result::failure(u"broken"_s); });
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(control.problem(), u"broken"_s);

    control.read(std::nullopt);
    EXPECT_FALSE(control.checkout());
    EXPECT_FALSE(control.state());
    EXPECT_FALSE(control.problem());
}

TEST_F(SourceControlTest, AnOperationRunsItsFollowUpBeforeTheStatusIsReadAgain)
{
    control.read(first);
    ASSERT_TRUE(waitForBranch(u"first-branch"_s));
    fixture.write(u"first/new"_s, "x");
    // Filled in by the follow-up, so it may be read only once the operation is no longer busy.
    std::optional<GitState> seenByFollowUp;
    control.perform(
        u"Committing…"_s,
        [](const QString& checkout) {
            return SourceControl::commit(u"add new"_s, SourceControl::Scope::everything, checkout);
        },
        [&] { seenByFollowUp = control.state(); });
    // The label is set before perform returns, so no wait is needed.
    EXPECT_EQ(control.busy(), u"Committing…"_s);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(seenByFollowUp);
    EXPECT_TRUE(seenByFollowUp->unstaged.isEmpty()) << "the state read before the file was written";
    EXPECT_TRUE(waitUntil([&] { return control.state() && control.state()->unstaged.isEmpty(); }, wait));
    EXPECT_EQ(fixture.git(first, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"add new"_s);
}

TEST_F(SourceControlTest, AFailedOperationSetsTheProblemAndSkipsTheFollowUp)
{
    control.read(first);
    bool followedUp = false;
    // Nothing is staged, so this commit fails; the follow-up is meant for success only.
    control.perform(
        u"Committing…"_s,
        [](const QString& checkout) {
            return SourceControl::commit(u"nothing"_s, SourceControl::Scope::staged, checkout);
        },
        [&] { followedUp = true; });
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(followedUp);
    EXPECT_TRUE(control.problem());
}

TEST_F(SourceControlTest, AnOperationWhileBusyIsDroppedAndTheProblemKept)
{
    control.read(first);
    control.perform(u"Failing…"_s, [](const QString&) { return GitCommand::Result::failure(u"first failure"_s); });
    ASSERT_TRUE(waitUntilIdle());

    // Keeps the operation on the pool until the test releases it, so the second perform is sure to
    // come while the object is busy.
    QSemaphore release;
    control.perform(u"Holding…"_s, [&](const QString&) {
        release.acquire();
        return GitCommand::Result::failure(u"held"_s);
    });
    bool ran = false;
    control.perform(u"Second…"_s, [&](const QString&) {
        ran = true;
        return GitCommand::Result::success();
    });
    EXPECT_EQ(control.busy(), u"Holding…"_s);
    // Starting the held operation cleared "first failure", and the dropped one added no problem of
    // its own.
    EXPECT_FALSE(control.problem());
    release.release();
    ASSERT_TRUE(waitUntilIdle());
    // Still false once idle: the second operation was dropped, not queued to run later.
    EXPECT_FALSE(ran);
    EXPECT_EQ(control.problem(), u"held"_s);
}

TEST_F(SourceControlTest, AFetchThatHangsStopsWhenAskedAndSaysSo)
{
    // A remote whose helper never answers.
    fixture.git(first, {u"config"_s, u"protocol.ext.allow"_s, u"always"_s});
    fixture.git(first, {u"remote"_s, u"add"_s, u"origin"_s, u"ext::sleep 60"_s});
    control.read(first);
    control.perform(u"Fetching…"_s, &SourceControl::fetch);
    EXPECT_TRUE(control.canStop());
    control.stop();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(control.canStop());
    EXPECT_EQ(control.problem(), u"git fetch was stopped."_s);

    // Work that cannot be stopped offers no stop.
    QSemaphore release;
    control.perform(u"Holding…"_s, [&](const QString&) {
        release.acquire();
        return GitCommand::Result::success();
    });
    // This work holds a semaphore and runs no git command, so there is nothing for stop to end.
    EXPECT_FALSE(control.canStop());
    release.release();
    ASSERT_TRUE(waitUntilIdle());
}

TEST_F(SourceControlTest, WithoutACheckoutNothingIsPerformed)
{
    bool ran = false;
    // No read has chosen a checkout, so there is no folder to hand to the work and perform must
    // not become busy.
    control.perform(u"Work…"_s, [&](const QString&) {
        ran = true;
        return GitCommand::Result::success();
    });
    EXPECT_FALSE(control.busy());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(ran);
}

TEST_F(SourceControlTest, TheReadAfterAnOperationUsesTheCurrentCheckout)
{
    control.read(first);
    ASSERT_TRUE(waitForBranch(u"first-branch"_s));
    QSemaphore release;
    control.perform(u"Holding…"_s, [&](const QString&) {
        release.acquire();
        return GitCommand::Result::success();
    });
    // The checkout moves while the operation is still held, so the read that follows the operation
    // must take the new folder, not the one it started in.
    control.read(second);
    release.release();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(control.checkout(), second);
    EXPECT_TRUE(waitForBranch(u"second-branch"_s));
}

TEST_F(SourceControlTest, PendingMessagesBelongToTheirCheckout)
{
    // Without a checkout there is nothing to file the message under, so it is not kept.
    control.setMessage(u"dropped"_s);
    EXPECT_EQ(control.message(), QString());

    QSignalSpy messageChanges(&control, &SourceControl::messagesChanged);
    control.read(first);
    control.setMessage(u"for first"_s);
    control.setMessage(u"for first"_s);
    control.read(second);
    EXPECT_EQ(control.message(), QString());
    control.setMessage(u"for second"_s);
    control.read(first);
    EXPECT_EQ(control.message(), u"for first"_s);
    // Three messages were set after the spy was connected, but one repeated the same text. Neither
    // that nor moving between checkouts counts as a change, which leaves 2.
    EXPECT_EQ(messageChanges.count(), 2);
}

TEST_F(SourceControlTest, ConflictedPathsAreLookedUpExactly)
{
    // Before any read there is no state, and the answer is simply no.
    EXPECT_FALSE(control.isConflicted(u"shared"_s));
    fixture.write(u"first/shared"_s, "base\n");
    fixture.commit(first);
    fixture.git(first, {u"switch"_s, u"-q"_s, u"-c"_s, u"topic"_s});
    fixture.write(u"first/shared"_s, "topic\n");
    fixture.commit(first);
    fixture.git(first, {u"switch"_s, u"-q"_s, u"first-branch"_s});
    fixture.write(u"first/shared"_s, "ours\n");
    fixture.commit(first);
    // The merge is expected to stop on "shared", so it goes through run and its exit status is
    // ignored.
    fixture.run(first, {u"merge"_s, u"topic"_s});

    control.read(first);
    ASSERT_TRUE(waitUntil([&] { return control.state().has_value(); }, wait));
    EXPECT_TRUE(control.isConflicted(u"shared"_s));
    // A prefix of a conflicted path must not match.
    EXPECT_FALSE(control.isConflicted(u"share"_s));
}

} // namespace
