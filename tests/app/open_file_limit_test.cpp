/*
 * Lowers the process's soft limit on open files, has it raised, and compares it with the hard one.
 */
#include "app/open_file_limit.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

TEST(OpenFileLimit, TheSoftLimitIsRaisedToTheHardOne)
{
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max < 64)
        GTEST_SKIP() << "the hard limit leaves no room below it";
    rlimit lowered = original;
    // A hard limit of 4096 gives 2048 here; RLIM_INFINITY has no useful half, hence the fixed
    // 1024.
    lowered.rlim_cur = original.rlim_max == RLIM_INFINITY ? 1024 : original.rlim_max / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    raiseOpenFileLimit();
    rlimit raised{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
    EXPECT_EQ(raised.rlim_cur, original.rlim_max);
    EXPECT_EQ(raised.rlim_max, original.rlim_max);
    // The limit belongs to the whole process, so later tests would inherit it.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
}

} // namespace
