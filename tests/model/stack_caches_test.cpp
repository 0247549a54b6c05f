/*
 * Checks the six cached Tavrin model types: what a newly made object holds, how raw text reads
 * through typed accessors, and what a store gives back. The tests of defaults and accessors work
 * on objects alone, while the others insert them into a context from openCaches. The round-trip
 * test fills one context, saves it, lets it go and opens the same path again, so the values it
 * compares have passed through the store. Fetch results are checked for success or size before an
 * element is used.
 */
#include "cache_fixture.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Brackets the moment an object is made, for the defaults that take it.
template <class Make> auto madeBetween(Make make, QDateTime& before, QDateTime& after)
{
    // The clock is read on both sides of the call, so a timestamp taken inside it lies between the
    // two readings. The callers compare with GE and LE because the clock may not advance between
    // readings, leaving all three equal.
    before = QDateTime::currentDateTimeUtc();
    auto made = make();
    after = QDateTime::currentDateTimeUtc();
    return made;
}

TEST(StackCachesTest, SchemaListsTheSixTypesInOrder)
{
    QStringList names;
    // List equality is positional, so a missing, extra or moved entity fails the comparison, not
    // just a renamed one.
    for (const EntityDescription* entity : cacheSchema())
        names.append(entity->name());
    EXPECT_EQ(names, (QStringList{u"TavrinPackage"_s, u"TavrinProjectRef"_s, u"TavrinService"_s, u"TavrinAnalysis"_s,
                                  u"TavrinBriefing"_s, u"TavrinLockfile"_s}));
}

TEST(StackCachesTest, NewAnalysisHasItsDefaults)
{
    const QUuid id = QUuid::createUuid();
    QDateTime before, after;
    auto analysis = madeBetween(
        [&] { return ModelObject::make<TavrinAnalysis>(id, u"github:Acme/Widgets"_s, u"react"_s); }, before, after);
    EXPECT_EQ(analysis->id(), id);
    EXPECT_EQ(analysis->repo(), u"github:Acme/Widgets"_s);
    EXPECT_EQ(analysis->packageName(), u"react"_s);
    // Raw text and typed state are checked separately because unrecognised text also reads as
    // unknown. The typed check alone would pass for a default such as "Clear".
    EXPECT_EQ(analysis->stateRaw(), u"unknown"_s);
    EXPECT_EQ(analysis->state(), UpgradeState::unknown);
    EXPECT_TRUE(analysis->registry().isEmpty());
    EXPECT_TRUE(analysis->targetVersion().isEmpty());
    // An optional attribute starts without a value, which differs from the empty text that
    // registry and targetVersion start with.
    EXPECT_FALSE(analysis->currentVersion().has_value());
    EXPECT_FALSE(analysis->unknownReason().has_value());
    EXPECT_FALSE(analysis->dependencyKind().has_value());
    EXPECT_FALSE(analysis->batchSafe());
    EXPECT_TRUE(analysis->blockers().isEmpty());
    EXPECT_TRUE(analysis->upgradePlan().isEmpty());
    EXPECT_TRUE(analysis->manifestUpdates().isEmpty());
    EXPECT_GE(analysis->fetchedAt(), before);
    EXPECT_LE(analysis->fetchedAt(), after);
}

TEST(StackCachesTest, NewLockfileBriefingPackageRefAndServiceHaveTheirDefaults)
{
    QDateTime before, after;
    auto lockfile =
        madeBetween([] { return ModelObject::make<TavrinLockfile>(u"github:a/b"_s, u"npm"_s); }, before, after);
    EXPECT_EQ(lockfile->repo(), u"github:a/b"_s);
    EXPECT_EQ(lockfile->registry(), u"npm"_s);
    // This lockfile() is optional text, such as the package-lock.json stored in the round-trip
    // test, and not the object itself.
    EXPECT_FALSE(lockfile->lockfile().has_value());
    EXPECT_TRUE(lockfile->runtime().isEmpty());
    EXPECT_GE(lockfile->fetchedAt(), before);
    EXPECT_LE(lockfile->fetchedAt(), after);

    // The four objects made from here on share this id. None is inserted into a context, so they
    // cannot clash.
    const QUuid id = QUuid::createUuid();
    auto briefing = madeBetween([&] { return ModelObject::make<TavrinBriefing>(id, u"npm"_s, u"vite"_s, u"6.0.0"_s); },
                                before, after);
    EXPECT_EQ(briefing->id(), id);
    EXPECT_EQ(briefing->registry(), u"npm"_s);
    EXPECT_EQ(briefing->name(), u"vite"_s);
    EXPECT_EQ(briefing->version(), u"6.0.0"_s);
    EXPECT_TRUE(briefing->sourceKind().isEmpty());
    EXPECT_FALSE(briefing->sourceURL().has_value());
    EXPECT_FALSE(briefing->summary().has_value());
    EXPECT_GE(briefing->fetchedAt(), before);
    EXPECT_LE(briefing->fetchedAt(), after);

    auto package = ModelObject::make<TavrinPackage>(id, u"@scope/kit"_s);
    EXPECT_EQ(package->packageName(), u"@scope/kit"_s);
    EXPECT_TRUE(package->name().isEmpty()); // the read fills it, not the initializer
    EXPECT_TRUE(package->registry().isEmpty());
    EXPECT_TRUE(package->homepage().isEmpty());
    EXPECT_TRUE(package->summary().isEmpty());
    // Each operand converts to whether the optional holds a value, so one present version fails
    // the line. An optional holding empty text would count as present too.
    EXPECT_FALSE(package->installedVersion() || package->latestVersion() || package->skippedVersion());
    EXPECT_FALSE(package->lastChecked().has_value());
    EXPECT_TRUE(package->versionsByRepo().isEmpty());
    EXPECT_TRUE(package->projects().isEmpty());

    auto ref = ModelObject::make<TavrinProjectRef>(id, u"Kiln"_s, std::nullopt);
    EXPECT_EQ(ref->name(), u"Kiln"_s);
    EXPECT_FALSE(ref->repo().has_value());
    EXPECT_TRUE(ref->isScanned());

    auto service = ModelObject::make<TavrinService>(id, u"vercel"_s);
    EXPECT_EQ(service->serviceID(), u"vercel"_s);
    EXPECT_EQ(service->sortOrder(), 0);
    EXPECT_TRUE(service->projects().isEmpty());
    EXPECT_FALSE(service->lastAlertedIndicator().has_value());
}

TEST(StackCachesTest, UnknownStateTextIsKeptButReadsAsUnknown)
{
    TavrinAnalysis analysis(QUuid::createUuid(), u"r"_s, u"p"_s);
    // Each case is written as raw text and read back, which checks both directions of the mapping.
    // A case added to the enum is covered as soon as allCases lists it.
    for (const UpgradeState state : allCases<UpgradeState>()) {
        analysis.setStateRaw(rawText(state));
        EXPECT_EQ(analysis.state(), state) << qPrintable(rawText(state));
    }
    // Text that names no case is stored as written and only the typed view falls back. Replacing
    // it with "unknown" on writing would lose what was there.
    analysis.setStateRaw(u"Clear"_s);
    EXPECT_EQ(analysis.stateRaw(), u"Clear"_s);
    EXPECT_EQ(analysis.state(), UpgradeState::unknown);
}

TEST(StackCachesTest, OnlyTheExactNotPublishedKindMeansNoNotes)
{
    TavrinBriefing briefing(QUuid::createUuid(), u"npm"_s, u"vite"_s, u"6.0.0"_s);
    // The near misses pin an exact comparison: neither a change of capitals nor a trailing space
    // may match. The null text covers a briefing whose kind has not been filled in, which must not
    // read as a release without notes.
    const QList<std::pair<QString, bool>> cases{{u"not_published"_s, true},
                                                {u"Not_Published"_s, false},
                                                {u"not_published "_s, false},
                                                {u"github_release"_s, false},
                                                {QString(), false}};
    for (const auto& [kind, noNotes] : cases) {
        briefing.setSourceKind(kind);
        EXPECT_EQ(briefing.publishedNoNotes(), noNotes) << qPrintable(kind);
    }
    // A summary does not make up for a release that published nothing.
    briefing.setSourceKind(u"not_published"_s);
    // A default-built body still makes the optional summary present. The kind is set again above
    // because the last case of the loop left it null.
    briefing.setSummary(ReleaseSummaryBody{});
    EXPECT_TRUE(briefing.publishedNoNotes());
}

TEST(StackCachesTest, LockfilesOfOneRepositoryAreSeparatePerRegistry)
{
    auto context = openCaches();
    ASSERT_TRUE(context);
    context->insert(ModelObject::make<TavrinLockfile>(u"github:a/b"_s, u"npm"_s));
    context->insert(ModelObject::make<TavrinLockfile>(u"github:a/b"_s, u"cargo"_s));
    context->insert(ModelObject::make<TavrinLockfile>(u"github:a/c"_s, u"npm"_s));
    // Differs from the repository sought only in its capitals. It would join the result only if
    // the repository text were folded to lower case on the way in.
    context->insert(ModelObject::make<TavrinLockfile>(u"github:A/B"_s, u"pypi"_s));

    // The test makes no save call before this, so the fetch has to see objects that were merely
    // inserted.
    const auto ofRepository =
        context->fetch<TavrinLockfile>([](const TavrinLockfile& lockfile) { return lockfile.repo() == u"github:a/b"; });
    ASSERT_TRUE(ofRepository.has_value());
    QStringList registries;
    for (const TavrinLockfile* lockfile : *ofRepository)
        registries.append(lockfile->registry());
    // Two of the four objects match, so one repository can hold a lockfile for each registry. No
    // sort is requested, and the expected order is that of insertion.
    EXPECT_EQ(registries, (QStringList{u"npm"_s, u"cargo"_s}));
}

// Every stored attribute, the structured ones in particular, comes back from the
// store as it went in.
TEST(StackCachesTest, StoredFormKeepsEveryAttribute)
{
    // Declared before both contexts, so it is destroyed after them and the folder is removed only
    // once they have let go of the file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"caches.store"_s);
    const QUuid id = QUuid::createUuid();
    // The 890 milliseconds matter: a store that kept whole seconds would fail the comparisons of
    // fetchedAt and lastChecked.
    const QDateTime fetched(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    // One blocker has every optional field filled and the other none, so both forms pass through
    // the encoding.
    const QList<UpgradeBlocker> blockers{{u"react-dom"_s, u"18.2.0"_s, u"^18"_s, u"peer"_s, u"up"_s},
                                         {u"bare"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    const QList<UpgradeStep> plan{{u"react"_s, u"18.2.0"_s, u"19.0.0"_s, u"major"_s},
                                  {u"react-dom"_s, std::nullopt, u"19.0.0"_s, std::nullopt}};
    // Mixes a filled list, an absent value and an empty list, and the item itself has an absent
    // field. The equality after loading covers the nested values as well.
    const ReleaseSummaryBody summary{QList<BriefingItem>{{u"Drops IE"_s, std::nullopt, QStringList{u"legacy"_s}}},
                                     std::nullopt, QList<BriefingItem>{}, u"https://x.dev/m"_s};
    const TextMap versions{{u"github:a/b"_s, u"1.2.0"_s}, {u"gitlab:c/d"_s, u"1.3.0"_s}};
    {
        // The inner block destroys this context before the path is opened again, so the checks
        // below cannot be met by objects still in memory.
        auto context = openCaches(path);
        ASSERT_TRUE(context);
        // The pointer passed in is a temporary, so it is the context that keeps the object alive
        // while the setters run on the returned raw pointer.
        auto* analysis = context->insert(ModelObject::make<TavrinAnalysis>(id, u"github:a/b"_s, u"react"_s));
        analysis->setRegistry(u"npm"_s);
        analysis->setCurrentVersion(u"18.2.0"_s);
        analysis->setTargetVersion(u"19.0.0"_s);
        analysis->setStateRaw(u"someday"_s);
        analysis->setBlockers(blockers);
        analysis->setUpgradePlan(plan);
        analysis->setUnknownReason(u"no lockfile"_s);
        analysis->setBatchSafe(true);
        // Holds one blocker where the blockers attribute holds two, so mixing up the two lists
        // would show.
        analysis->setManifestUpdates({blockers.first()});
        analysis->setDependencyKind(u"dev"_s);
        analysis->setFetchedAt(fetched);

        auto* briefing = context->insert(ModelObject::make<TavrinBriefing>(id, u"npm"_s, u"react"_s, u"19.0.0"_s));
        briefing->setSourceKind(u"changelog"_s);
        briefing->setSourceURL(u"https://x.dev/notes"_s);
        briefing->setSummary(summary);
        // Left at its defaults, so absent optionals are tested beside a briefing that has them
        // filled.
        context->insert(ModelObject::make<TavrinBriefing>(QUuid::createUuid(), u"npm"_s, u"vite"_s, u"6"_s));

        auto* lockfile = context->insert(ModelObject::make<TavrinLockfile>(u"github:a/b"_s, u"npm"_s));
        lockfile->setLockfile(u"package-lock.json"_s);
        lockfile->setRuntime({{u"node"_s, u"20"_s}, {u"pnpm"_s, u"9.1"_s}});

        // The same id already serves the analysis and the first briefing. Ids therefore need to be
        // distinct only within a type.
        auto* package = context->insert(ModelObject::make<TavrinPackage>(id, u"react"_s));
        package->setName(u"React"_s);
        package->setLatestVersion(u"19.0.0"_s);
        package->setSkippedVersion(u"18.3.0"_s);
        package->setVersionsByRepo(versions);
        package->setProjects({u"Kiln"_s, u"Loom"_s});
        package->setLastChecked(fetched);

        auto* ref = context->insert(ModelObject::make<TavrinProjectRef>(id, u"Kiln"_s, u"github:a/b"_s));
        // A new reference starts as scanned, so only false can show that the flag was really
        // stored.
        ref->setIsScanned(false);

        auto* service = context->insert(ModelObject::make<TavrinService>(id, u"vercel"_s));
        service->setSortOrder(3);
        service->setProjects({u"Kiln"_s});
        service->setLastAlertedIndicator(u"minor"_s);
        // This one save has to write all six types.
        ASSERT_TRUE(context->save().has_value());
    }
    auto context = openCaches(path);
    ASSERT_TRUE(context);

    // A failed fetch becomes an empty list here, so it shows as size 0 instead of 1. The ASSERT
    // then ends the test before first() is called on an empty list. The other types below follow
    // the same pattern.
    const auto analyses = context->fetch<TavrinAnalysis>().value_or(QList<TavrinAnalysis*>{});
    ASSERT_EQ(analyses.size(), 1);
    const TavrinAnalysis& analysis = *analyses.first();
    EXPECT_EQ(analysis.id(), id);
    EXPECT_EQ(analysis.repo(), u"github:a/b"_s);
    EXPECT_EQ(analysis.registry(), u"npm"_s);
    // An optional equals a plain string only when it holds that string, so an absent version fails
    // without a separate check.
    EXPECT_EQ(analysis.currentVersion(), u"18.2.0"_s);
    EXPECT_EQ(analysis.targetVersion(), u"19.0.0"_s);
    EXPECT_EQ(analysis.stateRaw(), u"someday"_s);
    EXPECT_EQ(analysis.blockers(), blockers);
    EXPECT_EQ(analysis.upgradePlan(), plan);
    EXPECT_EQ(analysis.unknownReason(), u"no lockfile"_s);
    EXPECT_TRUE(analysis.batchSafe());
    EXPECT_EQ(analysis.manifestUpdates(), QList<UpgradeBlocker>{blockers.first()});
    EXPECT_EQ(analysis.dependencyKind(), u"dev"_s);
    // QDateTime equality compares instants, so the loaded value may be expressed in another time
    // zone and still match.
    EXPECT_EQ(analysis.fetchedAt(), fetched);

    const auto briefings = context->fetch<TavrinBriefing>().value_or(QList<TavrinBriefing*>{});
    // The indexes below rely on insertion order: 0 is the filled react briefing, 1 the vite one
    // left at its defaults.
    ASSERT_EQ(briefings.size(), 2);
    EXPECT_EQ(briefings[0]->sourceKind(), u"changelog"_s);
    EXPECT_EQ(briefings[0]->sourceURL(), u"https://x.dev/notes"_s);
    EXPECT_EQ(briefings[0]->summary(), summary);
    EXPECT_FALSE(briefings[1]->summary().has_value());
    EXPECT_FALSE(briefings[1]->sourceURL().has_value());

    const auto lockfiles = context->fetch<TavrinLockfile>().value_or(QList<TavrinLockfile*>{});
    ASSERT_EQ(lockfiles.size(), 1);
    EXPECT_EQ(lockfiles.first()->lockfile(), u"package-lock.json"_s);
    EXPECT_EQ(lockfiles.first()->runtime(), (TextMap{{u"node"_s, u"20"_s}, {u"pnpm"_s, u"9.1"_s}}));

    const auto packages = context->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>{});
    ASSERT_EQ(packages.size(), 1);
    EXPECT_EQ(packages.first()->name(), u"React"_s);
    EXPECT_EQ(packages.first()->versionsByRepo(), versions);
    // The order of the project names has to survive too, since list equality is positional.
    EXPECT_EQ(packages.first()->projects(), (QStringList{u"Kiln"_s, u"Loom"_s}));
    EXPECT_EQ(packages.first()->skippedVersion(), u"18.3.0"_s);
    // Never set above, so it must come back absent and not as empty text.
    EXPECT_FALSE(packages.first()->installedVersion().has_value());
    EXPECT_EQ(packages.first()->lastChecked(), fetched);

    const auto refs = context->fetch<TavrinProjectRef>().value_or(QList<TavrinProjectRef*>{});
    ASSERT_EQ(refs.size(), 1);
    EXPECT_EQ(refs.first()->repo(), u"github:a/b"_s);
    EXPECT_FALSE(refs.first()->isScanned());

    const auto services = context->fetch<TavrinService>().value_or(QList<TavrinService*>{});
    ASSERT_EQ(services.size(), 1);
    // Differs from the default of 0, so a value lost on the way would be noticed.
    EXPECT_EQ(services.first()->sortOrder(), 3);
    EXPECT_EQ(services.first()->projects(), QStringList{u"Kiln"_s});
    EXPECT_EQ(services.first()->lastAlertedIndicator(), u"minor"_s);
}

} // namespace
