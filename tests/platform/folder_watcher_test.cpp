#include "platform/folder_watcher.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class FolderWatcherTest : public testing::Test {
protected:
    QString path(const QString& relative) const { return m_root.filePath(relative); }

    void write(const QString& relative, const QByteArray& contents = "x\n") const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative.toStdString();
        file.write(contents);
    }

    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }

    // A watcher over the root that counts its reports, once it watches every
    // folder; the report it makes then is not counted.
    std::unique_ptr<FolderWatcher> watch(FolderWatcher::Options options = {.latency = 50ms})
    {
        auto watcher = std::make_unique<FolderWatcher>(
            QStringList{m_root.path()}, [this] { ++m_reports; }, options);
        EXPECT_TRUE(waitUntil([&] { return watcher->isReady(); }));
        m_reports = 0;
        return watcher;
    }

    QTemporaryDir m_root;
    int m_reports = 0;
};

TEST_F(FolderWatcherTest, ReportsAChangeDeepInsideTheTree)
{
    makeFolder(QStringLiteral("src/app/views"));
    const auto watcher = watch();
    ASSERT_TRUE(watcher->isComplete());

    write(QStringLiteral("src/app/views/main.swift"));

    EXPECT_TRUE(waitUntil([&] { return m_reports >= 1; }));
}

TEST_F(FolderWatcherTest, WatchesFoldersThatAppearAfterItStarted)
{
    struct Case {
        const char* name;
        // Makes the folder `late` with "a/b" inside it, whichever way the case does it.
        std::function<void(const QString& late)> arrive;
    };
    const QList<Case> cases{
        {"made", [](const QString& late) { ASSERT_TRUE(QDir().mkpath(late + QStringLiteral("/a/b"))); }},
        {"moved in",
         [](const QString& late) {
             QTemporaryDir outside;
             ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("late/a/b"))));
             ASSERT_TRUE(QDir().rename(outside.filePath(QStringLiteral("late")), late));
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QDir(path(QStringLiteral("late"))).removeRecursively();
        m_reports = 0;
        const auto watcher = watch();

        each.arrive(path(QStringLiteral("late")));
        ASSERT_TRUE(waitUntil([&] { return m_reports >= 1; }));
        // Once the report of the new folders is out, a write deep in them is
        // a change of its own.
        ASSERT_TRUE(waitUntil([&] { return watcher->watchCount() == 4; }));
        const int before = m_reports;
        write(QStringLiteral("late/a/b/new.txt"));

        EXPECT_TRUE(waitUntil([&] { return m_reports > before; }));
    }
}

TEST_F(FolderWatcherTest, FoldsABurstIntoOneReportAfterTheFirst)
{
    const auto slow = watch({.latency = 1h});
    int quickReports = 0;
    const FolderWatcher quick({m_root.path()}, [&] { ++quickReports; }, {.latency = 1ms});
    ASSERT_TRUE(waitUntil([&] { return quick.isReady(); }));
    quickReports = 0;

    for (int index = 0; index < 100; ++index)
        write(QStringLiteral("file%1.txt").arg(index));
    write(QStringLiteral("last.txt"));
    // The quick watcher has read the last write, so the slow one has had it too.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path(QStringLiteral("last.txt"))) && quickReports >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return m_reports >= 1; }));
    QCoreApplication::processEvents();

    // The first change is told at once; the rest wait for the latency.
    EXPECT_EQ(m_reports, 1);
}

TEST_F(FolderWatcherTest, TellsTheChangesOfABurstOnceTheLatencyHasPassed)
{
    const auto watcher = watch({.latency = 200ms});

    write(QStringLiteral("one.txt"));
    ASSERT_TRUE(waitUntil([&] { return m_reports == 1; }));
    write(QStringLiteral("two.txt"));
    write(QStringLiteral("three.txt"));

    EXPECT_TRUE(waitUntil([&] { return m_reports == 2; }));
}

TEST_F(FolderWatcherTest, AFolderMadeWithFilesInItIsToldAgainOnceItsWatchExists)
{
    const auto watcher = watch({.latency = 100ms});
    // The file lands before the watcher reads that its folder was made, so
    // no event tells of it; git fills the folders it makes just as fast.
    makeFolder(QStringLiteral("fresh"));
    write(QStringLiteral("fresh/head"));

    ASSERT_TRUE(waitUntil([&] { return m_reports >= 1; }));
    EXPECT_TRUE(waitUntil([&] { return m_reports >= 2; }));
}

TEST_F(FolderWatcherTest, OutOfWatchesItWatchesWhatItCouldAndSaysItIsIncomplete)
{
    makeFolder(QStringLiteral("a/b/c"));
    const auto watcher = watch({.latency = 50ms, .watchLimit = 2});

    EXPECT_TRUE(watcher->isWatching());
    EXPECT_FALSE(watcher->isComplete());
    EXPECT_EQ(watcher->watchCount(), 2);
    write(QStringLiteral("top.txt"));
    EXPECT_TRUE(waitUntil([&] { return m_reports >= 1; }));
}

TEST_F(FolderWatcherTest, LeavesSkippedFoldersAndWhatIsInThemUnwatched)
{
    makeFolder(QStringLiteral(".git/objects/ab"));
    makeFolder(QStringLiteral(".git/refs/heads"));
    makeFolder(QStringLiteral("src/objects"));

    const auto watcher = watch({.latency = 50ms, .skipped = {path(QStringLiteral(".git/objects"))}});

    // The root, .git, refs, heads, src and src/objects.
    EXPECT_EQ(watcher->watchCount(), 6);
}

// The folders are watched on the pool: what is written before a folder's
// watch exists sends no event, so the watcher tells once it is ready.
TEST_F(FolderWatcherTest, WhatChangedWhileItSetItselfUpIsToldOnceReady)
{
    makeFolder(QStringLiteral("deep/er/still"));
    const FolderWatcher watcher({m_root.path()}, [this] { ++m_reports; }, {.latency = 50ms});
    write(QStringLiteral("deep/er/still/early.txt"));

    ASSERT_TRUE(waitUntil([&] { return watcher.isReady(); }));
    EXPECT_GE(m_reports, 1);
    EXPECT_TRUE(watcher.isComplete());
    EXPECT_EQ(watcher.watchCount(), 4);
}

TEST_F(FolderWatcherTest, AFolderThatDoesNotExistIsNotWatched)
{
    const FolderWatcher watcher({path(QStringLiteral("missing"))}, [] {});
    ASSERT_TRUE(waitUntil([&] { return watcher.isReady(); }));

    EXPECT_TRUE(watcher.isWatching());
    EXPECT_EQ(watcher.watchCount(), 0);
}

} // namespace
