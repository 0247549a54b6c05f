#include "support/run_tests.h"

#include "support/needs_root.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The self-probe children run only when their parent test starts this
// executable again, and the public-registry install only when asked for, so a
// whole run always skips them.
constexpr std::array<std::string_view, 9> mayBeSkipped = {
    "Probe.StandardDefaults",
    "Probe.LogRingChains",
    "Probe.TestHostAnswer",
    "Probe.KeychainService",
    "Probe.KeychainCalls",
    "Probe.SignedGrantsWithoutKeychain",
    "Probe.ForgeSignInWithoutKeychain",
    "Probe.LanguageToolsAnsweredWithoutKeychain",
    "LanguageToolInstallerRegistry.InstallsThePinnedToolsFromTheRegistry",
};

// Whether the test skipped because only root can do what it needs.
bool neededRoot(const testing::TestResult& result)
{
    for (int i = 0; i < result.test_property_count(); ++i)
        if (std::string_view(result.GetTestProperty(i).key()) == needsRootProperty)
            return true;
    return false;
}

// Under CI a test that skips because a peer (a program, a package, a daemon)
// is missing fails instead, so a machine without the peer cannot pass quietly.
// One that needs root skips for a user who is not, saying so.
class SkipsFailUnderCi : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override
    {
        if (!test.result()->Skipped() || neededRoot(*test.result()))
            return;
        const std::string name = std::string(test.test_suite_name()) + '.' + test.name();
        if (std::ranges::find(mayBeSkipped, name) != mayBeSkipped.end())
            return;
        ADD_FAILURE() << name << " was skipped, and under TAVRIN_REQUIRE_PEERS=1 only the listed opt-in tests may be";
    }
};

// A CTest entry that runs one shard of an executable sets GoogleTest's sharding
// variables. Once the run has picked its tests they leave the environment, so
// a test that starts this executable again for one named test (a probe child)
// gets that test, whichever shard it falls in.
class ShardingStaysInThisRun : public testing::Environment {
    void SetUp() override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace

int runTests(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ShardingStaysInThisRun);
    if (qgetenv("TAVRIN_REQUIRE_PEERS") == "1") {
        // Appended after the default printer, so the printer sees the failure
        // this adds and reports the test as failed.
        testing::UnitTest::GetInstance()->listeners().Append(new SkipsFailUnderCi);
    }
    return RUN_ALL_TESTS();
}
