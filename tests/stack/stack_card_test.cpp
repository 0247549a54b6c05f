/*
 * Builds the card of one account project from stored packages, lockfile rows and analyses, and
 * checks its counts, registries, lockfile facts and name. The fixture passes whole tables to the
 * builder, so picking the rows that belong to the project is part of what is tested. Packages are
 * found through the project's name and lockfile rows through its repository key, which is why a
 * project without a repository can still have a card.
 */
#include "model/bench_by_repo.h"
#include "model/tavrin_lockfile.h"
#include "platform/uuid_text.h"
#include "stack/stack_card.h"
#include "upgrade_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class StackCardTest : public UpgradeFixture {
protected:
    // A row without a name stands for a registry whose lockfile was not found. The runtime map
    // holds versions by tool name.
    TavrinLockfile* lockfile(const QString& repo, const QString& registry, std::optional<QString> name,
                             TextMap runtime = {})
    {
        auto made = ModelObject::make<TavrinLockfile>(repo, registry);
        made->setLockfile(std::move(name));
        made->setRuntime(std::move(runtime));
        return m_context->insert(made);
    }

    std::optional<StackCard> build(const TavrinProjectRef& projectRef, const BenchByRepo& bench = {}) const
    {
        return StackCard::build(projectRef, m_context->fetch<TavrinPackage>().value(),
                                m_context->fetch<TavrinLockfile>().value(), m_context->fetch<TavrinAnalysis>().value(),
                                bench);
    }
};

// A lockfile row by itself does not justify a card; the builder returns nothing until a package is
// on the project.
TEST_F(StackCardTest, AProjectWithoutPackagesHasNoCard)
{
    TavrinProjectRef* web = ref(u"Web"_s, webKey);
    lockfile(webKey, u"npm"_s, u"package-lock.json"_s);
    EXPECT_EQ(build(*web), std::nullopt);
}

// Skipping counts only when the skipped version is the latest one: skipped-latest leaves the
// jumps, while skipped-older, which passed over 1.5.0, is still a major jump to 2.0.0.
TEST_F(StackCardTest, CountsPackagesByJumpAndKnowledge)
{
    TavrinProjectRef* web = ref(u"Web"_s, webKey);
    package(u"major"_s, u"1.0.0"_s, u"2.0.0"_s);
    package(u"skipped-latest"_s, u"1.0.0"_s, u"2.0.0"_s)->setSkippedVersion(u"2.0.0"_s);
    package(u"skipped-older"_s, u"1.0.0"_s, u"2.0.0"_s)->setSkippedVersion(u"1.5.0"_s);
    package(u"minor"_s, u"1.0.0"_s, u"1.1.0"_s, u"cargo"_s);
    package(u"patch"_s, u"1.0.0"_s, u"1.0.1"_s, u"go"_s);
    package(u"current"_s, u"1.0.0"_s, u"1.0.0"_s, u"pypi"_s);
    package(u"pending"_s, u"1.0.0"_s, u"1.0.0"_s)->setLatestVersion(std::nullopt);
    package(u"node"_s, u"18"_s, u"22"_s, u"runtime"_s);

    const auto card = build(*web);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->packages.size(), 8) << "runtimes stay among the packages";
    // The jumps, current and pending add up to 2 + 1 + 1 + 2 + 1 = 7, which is the eight packages
    // less the runtime. The skipped one is inside that sum as current and is counted once more as
    // skipped.
    EXPECT_EQ(std::tuple(card->major, card->minor, card->patch, card->current, card->pending, card->skipped),
              std::tuple(2, 1, 1, 2, 1, 1));
    // Four npm packages give one entry, the list is sorted, and runtime is not treated as a
    // registry.
    EXPECT_EQ(card->registries, (QStringList{u"cargo"_s, u"go"_s, u"npm"_s, u"pypi"_s}));
    // Npm and pypi are missing because this list holds just the registries that are tracked
    // without being analysed.
    EXPECT_EQ(card->trackedRegistryLabels(), (QStringList{u"Cargo"_s, u"Go"_s}));
    EXPECT_EQ(card->name, u"Web"_s);
    EXPECT_EQ(card->bench, nullptr);
    EXPECT_EQ(card->id, uuidText(web->id()));
}

TEST_F(StackCardTest, ReadsTheRepositorysLockfileRowsByExactKey)
{
    TavrinProjectRef* web = ref(u"Web"_s, webKey);
    package(u"kit"_s, u"1.0.0"_s, u"2.0.0"_s);
    // Two rows of the repository name a node version. The card ends up with 20 from the npm row
    // and not 18 from this one, and python is taken over as well.
    lockfile(webKey, u"pypi"_s, std::nullopt, {{u"node"_s, u"18"_s}});
    lockfile(webKey, u"npm"_s, u"package-lock.json"_s, {{u"node"_s, u"20"_s}, {u"python"_s, u"3.12"_s}});
    lockfile(webKey, u"hex"_s, u""_s);
    // The capital A makes this another repository, so cargo must not appear among the missing
    // lockfiles.
    lockfile(u"github:Acme/web"_s, u"cargo"_s, std::nullopt);

    const auto card = build(*web);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->lockfiles, QStringList{u"package-lock.json"_s});
    // Missing lockfiles are listed by registry label, and hex, which has none, appears under its
    // own key.
    EXPECT_EQ(card->missingLockfileFor, (QStringList{u"PyPI"_s, u"hex"_s}));
    EXPECT_EQ(card->runtime, (TextMap{{u"node"_s, u"20"_s}, {u"python"_s, u"3.12"_s}}));
}

// The typed project shares its name with the packages, so it gets a card, but without a repository
// key the stored lockfile row must not be attached to it.
TEST_F(StackCardTest, AProjectTypedByHandHasNoRepositoryFacts)
{
    TavrinProjectRef* typed =
        m_context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"Web"_s, std::nullopt));
    package(u"kit"_s, u"1.0.0"_s, u"2.0.0"_s);
    lockfile(webKey, u"npm"_s, std::nullopt);
    const auto card = build(*typed);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->lockfiles.isEmpty());
    EXPECT_TRUE(card->missingLockfileFor.isEmpty());
    EXPECT_TRUE(card->runtime.isEmpty());
    EXPECT_FALSE(card->hasRepo());
}

// Matching a bench project ignores letter case, unlike the lockfile lookup above. The bench name
// replaces the shown name only; projectName keeps the account's Web, the name through which
// packages are found.
TEST_F(StackCardTest, TakesTheBenchProjectsNameWhateverTheKeysLetterCase)
{
    Project* project = benchProject(u"Storefront"_s);
    TavrinProjectRef* shop = ref(u"Web"_s, u"github:ACME/storefront"_s);
    package(u"kit"_s, u"1.0.0"_s, u"2.0.0"_s);
    const auto card = build(*shop, BenchByRepo(m_context->fetch<Project>().value()));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bench, project);
    EXPECT_EQ(card->name, u"Storefront"_s);
    EXPECT_EQ(card->projectName, u"Web"_s);
}

// The result follows a built-in order and not that of the argument: wordpress is passed first and
// comes out last. Npm is left out as analysed, runtime and hex as not tracked.
TEST(StackCardRegistriesTest, OnlyTrackedButUnanalysedRegistriesInTheirFixedOrder)
{
    EXPECT_EQ(StackCard::trackedRegistries(
                  {u"wordpress"_s, u"go"_s, u"npm"_s, u"runtime"_s, u"hex"_s, u"cargo"_s, u"rubygems"_s, u"nuget"_s}),
              (QStringList{u"cargo"_s, u"rubygems"_s, u"nuget"_s, u"go"_s, u"wordpress"_s}));
    EXPECT_TRUE(StackCard::trackedRegistries({u"npm"_s, u"pypi"_s, u"packagist"_s}).isEmpty());
}

} // namespace
