#include "platform/background_work.h"

#include "support/wait_until.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace {

TEST(BackgroundWorkTest, ValueReachesTheOwnerOnItsThreadAfterWorkOnThePool)
{
    QObject owner;
    QThread* workThread = nullptr;
    QThread* applyThread = nullptr;
    std::optional<int> applied;
    runInBackground(
        &owner,
        [&workThread] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            applyThread = QThread::currentThread();
            applied = value;
        });
    ASSERT_TRUE(waitUntil([&] { return applied.has_value(); }));
    EXPECT_EQ(*applied, 42);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(applyThread, QThread::currentThread());
}

TEST(BackgroundWorkTest, WorkWithoutValueStillReportsItsEnd)
{
    QObject owner;
    std::atomic<bool> worked = false;
    bool ended = false;
    runInBackground(
        &owner, [&worked] { worked = true; }, [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(worked);
}

// The owner goes while its work still runs: the value is dropped, nothing of
// the owner is touched, and work started for a live owner still lands.
TEST(BackgroundWorkTest, OwnerGoneBeforeTheWorkEndsRunsNothing)
{
    auto owner = std::make_unique<QObject>();
    auto release = std::make_shared<QSemaphore>();
    auto started = std::make_shared<QSemaphore>();
    bool stale = false;
    runInBackground(
        owner.get(),
        [release, started] {
            started->release();
            release->acquire();
            return 1;
        },
        [&](int) { stale = true; });
    started->acquire();
    owner.reset();
    release->release();
    // Once the pool is idle, the stale value would already be on its way.
    QThreadPool::globalInstance()->waitForDone();

    QObject live;
    bool barrier = false;
    runInBackground(
        &live, [] { return 2; }, [&](int) { barrier = true; });
    ASSERT_TRUE(waitUntil([&] { return barrier; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(stale);
}

TEST(BackgroundWorkTest, ReportsReachOnlyALiveOwnerOnTheInterfaceThread)
{
    auto gone = std::make_unique<QObject>();
    QObject live;
    const QPointer<QObject> goneOwner(gone.get());
    const QPointer<QObject> liveOwner(&live);
    gone.reset();
    bool staleReport = false;
    QThread* reportThread = nullptr;
    runInBackground(
        &live,
        [&, goneOwner, liveOwner] {
            reportToOwner(goneOwner, [&] { staleReport = true; });
            reportToOwner(liveOwner, [&] { reportThread = QThread::currentThread(); });
        },
        [] {});
    ASSERT_TRUE(waitUntil([&] { return reportThread != nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reportThread, QThread::currentThread());
    EXPECT_FALSE(staleReport);
}

// The second piece waits for the first, held on the pool, and runs on the
// pool once it ends.
TEST(BackgroundWorkTest, WorkHandedOverInTurnRunsInTurn)
{
    auto release = std::make_shared<QSemaphore>();
    std::atomic<bool> firstEnded = false;
    std::atomic<bool> secondSawFirst = false;
    std::atomic<QThread*> secondThread = nullptr;
    const QFuture<void> first = afterInBackground(QtFuture::makeReadyFuture(), [release, &firstEnded] {
        release->acquire();
        firstEnded = true;
    });
    const QFuture<void> second = afterInBackground(first, [&] {
        secondSawFirst = firstEnded.load();
        secondThread = QThread::currentThread();
    });
    EXPECT_FALSE(second.isFinished());
    release->release();
    ASSERT_TRUE(waitUntil([&] { return second.isFinished(); }));
    EXPECT_TRUE(secondSawFirst);
    EXPECT_NE(secondThread.load(), QThread::currentThread());
}

} // namespace
