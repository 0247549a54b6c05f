/*
 * Checks how stored package, analysis and service rows become the plain values that cards and
 * lists show. Tests add rows with package() and analysis() and pass analyses() to the code under
 * test. CardPackage::build looks for the analysis of one repository, while PackageSnapshot weighs
 * the analyses of a package over all repositories. The order in which analyses are added matters
 * to the first and not to the second.
 */
#include "model/tavrin_service.h"
#include "stack/card_package.h"
#include "stack/package_snapshot.h"
#include "stack/service_snapshot.h"
#include "stack_caches.h"
#include "support/case_name.h"

using namespace Qt::StringLiterals;

namespace {

const QString widgets = u"github:acme/widgets"_s;

class CardPackageTest : public StackCaches {};

TEST_F(CardPackageTest, TakesTheFirstAnalysisOfExactlyThisRepository)
{
    TavrinPackage* react = package(u"react"_s, u"18.0.0"_s, u"19.1.0"_s, {{u"Widgets"_s, u"18.2.0"_s}});
    // Two rows that must be passed over: another repository, and the right one in different letter
    // case, since repositories are compared exactly.
    analysis(u"github:acme/other"_s, u"react"_s, u"blocked_no_path"_s, u"19.1.0"_s);
    analysis(u"github:Acme/Widgets"_s, u"react"_s, u"blocked_no_path"_s, u"19.1.0"_s);
    TavrinAnalysis* first = analysis(widgets, u"react"_s, u"blocked_with_path"_s, u"19.0.0"_s);
    first->setBlockers({UpgradeBlocker{u"react-dom"_s}});
    first->setUpgradePlan({UpgradeStep{u"react"_s, {}, u"19.0.0"_s, {}}});
    first->setUnknownReason(u"why"_s);
    first->setBatchSafe(true);
    // A second match, which must lose to the earlier one; if it won, the state would be clear and
    // the target 19.1.0.
    analysis(widgets, u"react"_s, u"clear"_s, u"19.1.0"_s);

    const CardPackage card = CardPackage::build(*react, u"Widgets"_s, widgets, analyses());
    EXPECT_EQ(card.id, react->id());
    // The version of the project "Widgets" goes before the installed 18.0.0, and the target below
    // is the analysis's 19.0.0, not the latest 19.1.0. From 18 to 19 makes the bump major.
    EXPECT_EQ(card.from, u"18.2.0"_s);
    EXPECT_EQ(card.to, u"19.0.0"_s);
    EXPECT_EQ(card.bump, PackageBump::major);
    EXPECT_EQ(card.state, UpgradeState::blockedWithPath);
    EXPECT_EQ(card.blockers, QList<UpgradeBlocker>{UpgradeBlocker{u"react-dom"_s}});
    EXPECT_EQ(card.plan.size(), 1);
    EXPECT_EQ(card.unknownReason, u"why"_s);
    EXPECT_TRUE(card.batchSafe);
}

TEST_F(CardPackageTest, WithoutAMatchingAnalysisHasNoVerdict)
{
    TavrinPackage* react = package(u"react"_s, u"18.0.0"_s, u"19.1.0"_s);
    analysis(widgets, u"react"_s, u"clear"_s, u"19.0.0"_s);
    // Neither a missing repository nor one without analyses may pick up the row stored for
    // widgets.
    for (const std::optional<QString>& repo : {std::optional<QString>(), std::optional(u"github:acme/site"_s)}) {
        const CardPackage card = CardPackage::build(*react, u"Site"_s, repo, analyses());
        EXPECT_EQ(card.from, u"18.0.0"_s) << "the installed version stands in for a missing project entry";
        EXPECT_EQ(card.to, u"19.1.0"_s);
        // No analysis means no state at all, which is different from UpgradeState::unknown.
        EXPECT_EQ(card.state, std::nullopt);
        EXPECT_TRUE(card.blockers.isEmpty());
        EXPECT_TRUE(card.plan.isEmpty());
        EXPECT_EQ(card.unknownReason, std::nullopt);
        EXPECT_FALSE(card.batchSafe);
    }
    TavrinPackage* unpublished = package(u"kit"_s, u"1.0.0"_s, std::nullopt);
    // With neither an analysis nor a latest version there is nothing to aim at, and the target is
    // empty text.
    EXPECT_EQ(CardPackage::build(*unpublished, u"Site"_s, std::nullopt, analyses()).to, QString());
}

TEST_F(CardPackageTest, EmptyTargetFallsBackAndAnUnknownStateReadsAsUnknown)
{
    TavrinPackage* react = package(u"react"_s, u"18.0.0"_s, u"19.1.0"_s);
    // No target is given, so the card falls back to the latest version. The state "Clear" is not
    // the known "clear", as case counts, and so reads as unknown.
    analysis(widgets, u"react"_s, u"Clear"_s);
    const CardPackage card = CardPackage::build(*react, u"Widgets"_s, widgets, analyses());
    EXPECT_EQ(card.to, u"19.1.0"_s);
    EXPECT_EQ(card.state, UpgradeState::unknown);
}

TEST_F(CardPackageTest, KeepsItsBumpWhenTheLatestIsSkipped)
{
    TavrinPackage* react = package(u"react"_s, u"18.0.0"_s, u"19.1.0"_s);
    react->setSkippedVersion(u"19.1.0"_s);
    // Skipping 19.1.0 silences the bump in the snapshot only; the card still compares 18.0.0 with
    // 19.1.0.
    EXPECT_EQ(CardPackage::build(*react, u"Widgets"_s, widgets, {}).bump, PackageBump::major);
    EXPECT_EQ(PackageSnapshot(*react, {}).bump, std::nullopt);
}

struct JumpCase {
    const char* name;
    std::optional<QString> from;
    std::optional<QString> latest;
    QString text;
};

class JumpTextTest : public testing::TestWithParam<JumpCase> {};

TEST_P(JumpTextTest, ShowsTheJump)
{
    CardPackage card;
    card.from = GetParam().from;
    card.latestVersion = GetParam().latest;
    // Worked out from the same two versions, so that the hand-filled card is consistent when
    // jumpText() reads it.
    card.bump = bumpBetween(card.from, card.latestVersion);
    EXPECT_EQ(card.jumpText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpTextTest,
                         testing::Values(JumpCase{"Jump", u"1.2.0"_s, u"1.4.1"_s, u"1.2.0 → 1.4.1"_s},
                                         JumpCase{"Current", u"1.2.0"_s, u"1.2.0"_s, u"1.2.0"_s},
                                         JumpCase{"Ahead", u"1.5.0"_s, u"1.2.0"_s, u"1.5.0"_s},
                                         JumpCase{"NoLatest", u"1.2.0"_s, std::nullopt, u"1.2.0"_s},
                                         JumpCase{"NothingInstalled", std::nullopt, u"2.0.0"_s, u"2.0.0"_s},
                                         JumpCase{"Neither", std::nullopt, std::nullopt, u"—"_s}),
                         CaseName{});

struct VerdictCase {
    const char* name;
    // One analysis state for each repository, as the raw text of the row.
    QStringList states;
    std::optional<UpgradeState> verdict;
};

class AggregateVerdictTest : public StackCaches, public testing::WithParamInterface<VerdictCase> {};

TEST_P(AggregateVerdictTest, TakesTheWorstOverEveryRepository)
{
    int repo = 0;
    // Each state gets a repository of its own, r0, r1 and so on, so that the verdict has to be
    // drawn across repositories.
    for (const QString& state : GetParam().states)
        analysis(u"github:acme/r%1"_s.arg(repo++), u"react"_s, state);
    // A row for another package in the worst state. If names were not told apart, even the case
    // without states would come out as blockedNoPath.
    analysis(widgets, u"vue"_s, u"blocked_no_path"_s);
    EXPECT_EQ(PackageSnapshot::aggregateVerdict(u"react"_s, analyses()), GetParam().verdict);
}

// Order must not matter: in NoPathWins the worst state comes last. Unknown outweighs clear, so one
// unreadable state is enough to take away a clear verdict.
INSTANTIATE_TEST_SUITE_P(
    Cases, AggregateVerdictTest,
    testing::Values(VerdictCase{"None", {}, std::nullopt},
                    VerdictCase{"AllClear", {u"clear"_s, u"clear"_s}, UpgradeState::clear},
                    VerdictCase{"ClearAndPath", {u"clear"_s, u"blocked_with_path"_s}, UpgradeState::blockedWithPath},
                    VerdictCase{"NoPathWins",
                                {u"blocked_with_path"_s, u"clear"_s, u"blocked_no_path"_s},
                                UpgradeState::blockedNoPath},
                    VerdictCase{"ClearAndUnknown", {u"clear"_s, u"unknown"_s}, UpgradeState::unknown},
                    VerdictCase{"ClearAndStrangeText", {u"clear"_s, u"Clear"_s}, UpgradeState::unknown}),
    CaseName{});

TEST_F(CardPackageTest, SnapshotsOfTheSameRowsAreEqualUntilTheRowChanges)
{
    TavrinPackage* react =
        package(u"react"_s, u"18.0.0"_s, u"19.1.0"_s, {{u"A"_s, u"18.0.0"_s}, {u"B"_s, u"17.0.0"_s}});
    analysis(widgets, u"react"_s, u"clear"_s);
    const PackageSnapshot first(*react, analyses());
    // The two projects use 18.0.0 and 17.0.0, so the range is given as a count.
    EXPECT_EQ(first.installedRange, u"2 versions"_s);
    EXPECT_EQ(first.verdict, UpgradeState::clear);
    EXPECT_EQ(first, PackageSnapshot(*react, analyses()));
    // `first` holds copies and does not follow the row, so a fetch time one second later is enough
    // to make the two differ.
    react->setFetchedAt(react->fetchedAt().addSecs(1));
    EXPECT_NE(first, PackageSnapshot(*react, analyses()));
}

} // namespace

namespace {

TEST(ServiceSnapshotTest, CopiesTheWatchedPlatformWithItsWholeOrder)
{
    TavrinService service(QUuid::createUuid(), u"github"_s);
    // The account's order is a 64-bit number.
    service.setSortOrder(5'000'000'000);
    service.setProjects({u"Web"_s});
    service.setLastAlertedIndicator(u"minor"_s);
    const ServiceSnapshot snapshot(service);
    EXPECT_EQ(snapshot.id, service.id());
    EXPECT_EQ(snapshot.serviceID, u"github"_s);
    // 5,000,000,000 is beyond the 32-bit limit of 2,147,483,647, so a narrower field in the
    // snapshot would change the number.
    EXPECT_EQ(snapshot.sortOrder, 5'000'000'000);
    EXPECT_EQ(snapshot.projects, QStringList{u"Web"_s});
    EXPECT_EQ(snapshot.lastAlertedIndicator, u"minor"_s);
}

} // namespace
