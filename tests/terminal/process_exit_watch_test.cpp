#include "terminal/process_exit_watch.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that waits for a byte on a pipe and then exits with `code`.
struct ExitingChild {
    int processId = 0;
    int pipe[2] = {-1, -1};

    explicit ExitingChild(int code)
    {
        EXPECT_EQ(::pipe(pipe), 0);
        processId = ::fork();
        if (processId == 0) {
            char byte = 0;
            [[maybe_unused]] const ssize_t got = ::read(pipe[0], &byte, 1);
            ::_exit(code);
        }
        ::close(pipe[0]);
    }
    ~ExitingChild() { ::close(pipe[1]); }
    void release() const { [[maybe_unused]] const ssize_t sent = ::write(pipe[1], "x", 1); }
};

TEST(ProcessExitWatch, ReportsTheExitCodeOrNoneForASignal)
{
    ExitingChild exits(3);
    ExitingChild killed(0);
    std::optional<std::optional<int>> exitReport, killReport;
    ProcessExitWatch exitWatch(exits.processId, [&](std::optional<int> code) { exitReport = code; });
    ProcessExitWatch killWatch(killed.processId, [&](std::optional<int> code) { killReport = code; });
    exits.release();
    ::kill(killed.processId, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return exitReport && killReport; }));
    EXPECT_EQ(*exitReport, 3);
    EXPECT_EQ(*killReport, std::nullopt);
}

TEST(ProcessExitWatch, AChildCollectedElsewhereOrNoProcessNeverReports)
{
    ExitingChild collected(1);
    ExitingChild barrier(2);
    bool reported = false;
    std::optional<std::optional<int>> barrierReport;
    ProcessExitWatch none(0, [&](std::optional<int>) { reported = true; });
    ProcessExitWatch watch(collected.processId, [&](std::optional<int>) { reported = true; });
    collected.release();
    int status = 0;
    ASSERT_EQ(::waitpid(collected.processId, &status, 0), collected.processId);
    // The barrier's report comes after the collected child's event was seen.
    ProcessExitWatch last(barrier.processId, [&](std::optional<int> code) { barrierReport = code; });
    barrier.release();
    ASSERT_TRUE(waitUntil([&] { return barrierReport.has_value(); }));
    EXPECT_FALSE(reported);
}

} // namespace
