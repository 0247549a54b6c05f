/*
 * Checks the in-memory ring that keeps recent log lines, by logging through Qt and then searching
 * the copy that LogRing::lines() returns. The ring is shared by the whole process and may still
 * hold lines of earlier tests, so the tests that use the fixture mark theirs with a fresh UUID.
 * How the ring passes lines on to the handler before it can only be seen from outside, so that
 * test starts a child process and reads its output.
 */
#include "platform/log_ring.h"

#include "platform/log.h"

#include "support/self_probe.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcElsewhere, "com.example.elsewhere")

// Keeps the flood of a test's own log lines off the terminal while it runs.
class QuietStderr {
public:
    // The duplicate keeps the real stderr open while descriptor 2 points elsewhere; the destructor
    // needs it to undo the redirection.
    QuietStderr() : m_saved(::dup(STDERR_FILENO))
    {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStderr()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

// A text no other test logs, to find this test's lines in the shared ring.
QString unique(const char* label)
{
    return QString::fromLatin1(label) + u' ' + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<LogRing::Line> find(const QString& message)
{
    const QList<LogRing::Line> lines = LogRing::lines();
    for (const LogRing::Line& line : lines)
        if (line.message == message)
            return line;
    // No match is a normal answer here: the test for foreign categories relies on it.
    return std::nullopt;
}

class LogRingTest : public testing::Test {
protected:
    // Runs before each fixture test, so one process installs the ring several times.
    void SetUp() override { LogRing::install(); }
};

TEST_F(LogRingTest, KeepsTheAppsLinesWithTimeLevelAreaAndMessage)
{
    const QString debug = unique("debug"), info = unique("info"), notice = unique("notice"), error = unique("error");
    // Taken right before and after the logging, so that each line's own time must fall between the
    // two.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    {
        const QuietStderr quiet;
        // Without noquote() QDebug would put quotes around the string, and the exact comparison in
        // find() would fail.
        qCDebug(lcStore).noquote() << debug;
        qCInfo(lcAttachments).noquote() << info;
        qCWarning(lcSync).noquote() << notice;
        qCCritical(lcUpdates).noquote() << error;
    }
    const QDateTime after = QDateTime::currentDateTimeUtc();

    struct Expected {
        QString message;
        LogRing::Level level;
        const char* category;
    };
    for (const Expected& expected :
         {Expected{debug, LogRing::Level::Debug, "store"}, Expected{info, LogRing::Level::Info, "attachments"},
          Expected{notice, LogRing::Level::Notice, "sync"}, Expected{error, LogRing::Level::Error, "updates"}}) {
        const std::optional<LogRing::Line> line = find(expected.message);
        ASSERT_TRUE(line) << expected.message.toStdString();
        EXPECT_EQ(line->level, expected.level);
        EXPECT_EQ(line->category, QLatin1String(expected.category));
        EXPECT_EQ(line->time.timeSpec(), Qt::UTC);
        EXPECT_GE(line->time, before);
        EXPECT_LE(line->time, after);
    }
}

TEST_F(LogRingTest, LeavesOutLinesOfOtherCategories)
{
    const QString other = unique("other"), plain = unique("plain");
    {
        const QuietStderr quiet;
        qCWarning(lcElsewhere).noquote() << other;
        qWarning().noquote() << plain;
    }
    EXPECT_FALSE(find(other));
    EXPECT_FALSE(find(plain));
}

TEST_F(LogRingTest, KeepsOnlyTheNewestLinesOldestFirst)
{
    const QString run = unique("fill");
    {
        const QuietStderr quiet;
        // Logs capacity + 1 lines, numbered 0 to capacity. Number 0 is pushed out, so the oldest
        // line left ends in " 1"; the space comes from QDebug.
        for (qsizetype i = 0; i <= LogRing::capacity; ++i)
            qCDebug(lcStore).noquote() << run << i;
    }
    const QList<LogRing::Line> lines = LogRing::lines();
    ASSERT_EQ(lines.size(), LogRing::capacity);
    EXPECT_EQ(lines.front().message, run + QStringLiteral(" 1"));
    EXPECT_EQ(lines.back().message, run + u' ' + QString::number(LogRing::capacity));
}

TEST_F(LogRingTest, TakesLinesFromSeveralThreadsAtOnce)
{
    const QString run = unique("thread");
    constexpr int threads = 4, perThread = 400;
    {
        const QuietStderr quiet;
        // Declared after quiet, so it is destroyed first: the threads are joined before stderr
        // comes back.
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i)
                    qCInfo(lcRelay).noquote() << run << t << i;
            });
    }
    qsizetype seen = 0;
    for (const LogRing::Line& line : LogRing::lines())
        seen += line.message.startsWith(run) ? 1 : 0;
    // 4 threads of 400 lines make 1600, so this also needs a ring that holds at least 1600 lines.
    EXPECT_EQ(seen, threads * perThread);
}

// Installs the ring twice and logs one line: it must reach stderr exactly once,
// through the handler that was in place before.
TEST(Probe, LogRingChains)
{
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of LogRingChainTest";
    LogRing::install();
    LogRing::install();
    qCWarning(lcLsp) << "chained line";
    // Goes to stdout, apart from the log on stderr, so the parent can check each stream by itself.
    std::printf("kept=%d\n", int(LogRing::lines().size()));
}

TEST(LogRingChainTest, StillHandsEveryLineToThePreviousHandler)
{
    const ProbeResult probe = runProbe(QStringLiteral("LogRingChains"), QProcessEnvironment::systemEnvironment());

    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    // Zero would mean the previous handler was cut off, two that the second install chained the
    // ring to itself.
    EXPECT_EQ(probe.err.count(QStringLiteral("chained line")), 1) << probe.err.toStdString();
    EXPECT_TRUE(probe.out.contains(QStringLiteral("kept=1"))) << probe.out.toStdString();
}

} // namespace
