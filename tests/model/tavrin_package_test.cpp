/*
 * Checks what a package derives from the versions set on it: the text for the installed range and
 * the size of the bump to the latest version. Each row of the table is loaded into a fresh package
 * through its setters, and both results are then read back. The repository map comes first in both
 * derivations, and the single installed version counts when that map is empty.
 */
#include "model/tavrin_package.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PackageCase {
    const char* name;
    TextMap versionsByRepo;
    std::optional<QString> installedVersion;
    std::optional<QString> latestVersion;
    std::optional<QString> skippedVersion;
    // One shared version is shown as it is, and several distinct ones as a count such as "2
    // versions". It is nullopt when neither the map nor the installed version gives anything.
    std::optional<QString> installedRange;
    // The expected bump is nullopt when no latest version is known, when the latest is the skipped
    // one, or when nothing lags behind.
    std::optional<PackageBump> bump;
};

class TavrinPackageTest : public testing::TestWithParam<PackageCase> {};

TEST_P(TavrinPackageTest, DerivesRangeAndBump)
{
    const PackageCase& c = GetParam();
    TavrinPackage package(QUuid::createUuid(), u"kit"_s);
    package.setVersionsByRepo(c.versionsByRepo);
    package.setInstalledVersion(c.installedVersion);
    package.setLatestVersion(c.latestVersion);
    package.setSkippedVersion(c.skippedVersion);
    EXPECT_EQ(package.installedRange(), c.installedRange);
    EXPECT_EQ(package.bump(), c.bump);
}

// Three repositories but two distinct versions, so a range that counted repositories would wrongly
// read "3 versions".
const TextMap twoAtOneTwoOneAtOneThree{
    {u"github:a/x"_s, u"1.2.0"_s}, {u"github:a/y"_s, u"1.2.0"_s}, {u"gitlab:b/z"_s, u"1.3.0"_s}};
const TextMap allAtOneTwo{{u"github:a/x"_s, u"1.2.0"_s}, {u"github:a/y"_s, u"1.2.0"_s}, {u"gitlab:b/z"_s, u"1.2.0"_s}};

// In LargestJumpOfAnyRepository, 1.4.2 to 1.4.3 is a patch but 1.3.0 to 1.4.3 is minor, so minor
// wins. Skipping 1.5.0 doesn't silence 2.0.0: a skip applies to the latest version itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, TavrinPackageTest,
    testing::Values(
        PackageCase{"TwoDistinctVersions", twoAtOneTwoOneAtOneThree, u"9.9.9"_s, u"1.3.0"_s, std::nullopt,
                    u"2 versions"_s, PackageBump::minor},
        PackageCase{"OneVersionEverywhere", allAtOneTwo, std::nullopt, u"2.0.0"_s, std::nullopt, u"1.2.0"_s,
                    PackageBump::major},
        PackageCase{"NoRepositoriesFallsBackToInstalled",
                    {},
                    u"1.4.0"_s,
                    u"1.4.3"_s,
                    std::nullopt,
                    u"1.4.0"_s,
                    PackageBump::patch},
        PackageCase{"NothingInstalled", {}, std::nullopt, u"1.4.3"_s, std::nullopt, std::nullopt, std::nullopt},
        PackageCase{"NoLatest", {}, u"1.4.0"_s, std::nullopt, std::nullopt, u"1.4.0"_s, std::nullopt},
        PackageCase{"SkippedTheLatest", allAtOneTwo, std::nullopt, u"2.0.0"_s, u"2.0.0"_s, u"1.2.0"_s, std::nullopt},
        PackageCase{
            "SkippedTheLatestWithoutRepositories", {}, u"1.0.0"_s, u"2.0.0"_s, u"2.0.0"_s, u"1.0.0"_s, std::nullopt},
        PackageCase{"SkippedAnOlderVersion",
                    {{u"github:a/x"_s, u"1.4.0"_s}, {u"github:a/y"_s, u"1.9.0"_s}},
                    std::nullopt,
                    u"2.0.0"_s,
                    u"1.5.0"_s,
                    u"2 versions"_s,
                    PackageBump::major},
        PackageCase{"LargestJumpOfAnyRepository",
                    {{u"github:a/x"_s, u"1.4.2"_s}, {u"github:a/y"_s, u"1.3.0"_s}},
                    std::nullopt,
                    u"1.4.3"_s,
                    std::nullopt,
                    u"2 versions"_s,
                    PackageBump::minor},
        PackageCase{"EveryRepositoryCurrent",
                    {{u"github:a/x"_s, u"1.4.3"_s}, {u"github:a/y"_s, u"1.4.3"_s}},
                    u"1.0.0"_s,
                    u"1.4.3"_s,
                    std::nullopt,
                    u"1.4.3"_s,
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
