/*
 * Checks, in child processes, how TestHost::isRunning() answers for different states of
 * TAVRIN_TEST_HOST. TestHostTest prepares an environment and starts the Probe test through
 * runProbe; the probe prints two answers, and the parent looks for the expected line in its
 * output. The answer is expected to hold for the life of a process, so a single process could show
 * one case and no more.
 */
#include "platform/test_host.h"

#include "support/scoped_home.h"
#include "support/self_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

// Asks twice, changing the variable in between, to show the first answer is kept.
TEST(Probe, TestHostAnswer)
{
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of TestHostTest";
    const bool first = TestHost::isRunning();
    // Sets the opposite of what was just answered: after first=1 the variable becomes empty, so a
    // fresh look would print later=0 and fail the parent's comparison.
    qputenv("TAVRIN_TEST_HOST", first ? "" : "1");
    std::printf("first=%d later=%d\n", first, TestHost::isRunning());
}

struct HostCase {
    const char* name;
    std::optional<QString> value; // none: the variable is not set
    bool running;
};

class TestHostTest : public testing::TestWithParam<HostCase> {};

TEST_P(TestHostTest, DecidesFromTheVariableOnceAndKeepsTheAnswer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the surrounding run would otherwise reach the child in the unset
    // case.
    environment.remove(QStringLiteral("TAVRIN_TEST_HOST"));
    if (GetParam().value)
        environment.insert(QStringLiteral("TAVRIN_TEST_HOST"), *GetParam().value);

    const ProbeResult probe = runProbe(QStringLiteral("TestHostAnswer"), environment);

    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    const QString expected = GetParam().running ? QStringLiteral("first=1 later=1") : QStringLiteral("first=0 later=0");
    // A skipped test also ends with exit code 0, so this line is what proves that the probe ran.
    EXPECT_TRUE(probe.out.contains(expected)) << probe.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, TestHostTest,
                         testing::Values(HostCase{"unset", std::nullopt, false}, HostCase{"empty", QString(), false},
                                         HostCase{"one", QStringLiteral("1"), true},
                                         HostCase{"anyText", QStringLiteral("no"), true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
