#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

// The property of a test skipped because only root can do what it needs. A
// run that fails every skip (TAVRIN_REQUIRE_PEERS=1, tests/support/run_tests.cpp)
// lets this one pass for a user who is not root: the test command is run as
// yourself or as root, and no peer is missing.
inline constexpr const char* needsRootProperty = "needsRoot";

// Skips the rest of the test, saying why it needs root, unless it runs as root.
#define TAVRIN_SKIP_UNLESS_ROOT(why)                                                                                  \
    if (::geteuid() != 0) {                                                                                           \
        ::testing::Test::RecordProperty(needsRootProperty, why);                                                      \
        GTEST_SKIP() << "needs root: " << why;                                                                        \
    }
