/*
 * Assembles a project's stack card from the account's rows. Building picks the packages that name
 * the project, reads the repository's lockfile rows, turns the packages into cards with the
 * analyses that apply, and then counts them. Bench data comes last and may replace the shown name.
 * The registry helpers work on the finished package cards, and take coverage and labels from the
 * registry table.
 */
#include "stack/stack_card.h"

#include "model/bench_by_repo.h"
#include "model/project.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/uuid_text.h"
#include "stack/project_rollups.h"
#include "stack/registry_search.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString runtimeRegistry = u"runtime"_s;

void countCards(StackCard& card)
{
    ProjectRollup rollup;
    // Counts by the same rules as the project rollups, so card and rollup agree on what is
    // current, pending or skipped.
    for (const CardPackage& package : card.packages)
        countPackage(rollup, package);
    card.major = rollup.major;
    card.minor = rollup.minor;
    card.patch = rollup.patch;
    card.current = rollup.current;
    card.pending = rollup.pending;
    card.skipped = rollup.skipped;
}

} // namespace

std::optional<StackCard> StackCard::build(const TavrinProjectRef& ref, const QList<TavrinPackage*>& packages,
                                          const QList<TavrinLockfile*>& lockfiles,
                                          const QList<TavrinAnalysis*>& analyses, const BenchByRepo& benchByKey)
{
    const QString name = ref.name();
    QList<const TavrinPackage*> own;
    for (const TavrinPackage* package : packages) {
        if (package->projects().contains(name))
            own.append(package);
    }
    if (own.isEmpty())
        return std::nullopt;

    StackCard card{
        .id = uuidText(ref.id()), .name = name, .projectName = name, .repo = ref.repo(), .isScanned = ref.isScanned()};
    LockfileInfo info = lockfileInfo(card.repo, lockfiles);
    card.lockfiles = std::move(info.lockfiles);
    card.missingLockfileFor = std::move(info.missing);
    card.runtime = std::move(info.runtime);

    // Only live analyses of this repository can judge its cards.
    QList<TavrinAnalysis*> liveAnalyses;
    // A project without a repository keeps this list empty, so its cards are built without any
    // analysis.
    if (card.repo) {
        for (TavrinAnalysis* analysis : analyses) {
            if (!analysis->isDeleted() && analysis->repo() == *card.repo)
                liveAnalyses.append(analysis);
        }
    }
    QSet<QString> registries;
    for (const TavrinPackage* package : own) {
        card.packages.append(CardPackage::build(*package, name, card.repo, liveAnalyses));
        // Runtimes still get a card, but do not show up among the registries.
        if (package->registry() != runtimeRegistry)
            registries.insert(package->registry());
    }
    // Has to follow the loop, as it counts the cards already in the list.
    countCards(card);
    card.registries = QStringList(registries.cbegin(), registries.cend());
    // The set removes duplicates but has no fixed order; sorting makes two cards built from the
    // same rows compare equal.
    std::ranges::sort(card.registries);

    if (card.repo)
        card.bench = benchByKey.project(*card.repo);
    // Replaces only the shown name; `projectName` keeps the inventory's, by which packages refer
    // to the project.
    if (card.bench)
        card.name = card.bench->name();
    return card;
}

StackCard::LockfileInfo StackCard::lockfileInfo(const std::optional<QString>& repo, const QList<TavrinLockfile*>& rows)
{
    LockfileInfo info;
    if (!repo)
        return info;
    for (const TavrinLockfile* row : rows) {
        if (row->isDeleted() || row->repo() != *repo)
            continue;
        const std::optional<QString> lockfile = row->lockfile();
        // An empty lockfile name is treated like an absent one: the registry's label goes to the
        // missing list.
        if (lockfile && !lockfile->isEmpty())
            info.lockfiles.append(*lockfile);
        else
            info.missing.append(RegistrySearch::label(row->registry()));
        const TextMap runtime = row->runtime();
        // Rows are taken in the order given, so with "php" as 8.1 in one row and 8.3 in a later
        // one, 8.3 remains.
        for (auto entry = runtime.cbegin(); entry != runtime.cend(); ++entry)
            info.runtime.insert(entry.key(), entry.value());
    }
    std::ranges::sort(info.lockfiles);
    std::ranges::sort(info.missing);
    return info;
}

QStringList StackCard::trackedRegistries(const QStringList& registries)
{
    static const QStringList order{u"npm"_s,   u"pypi"_s, u"packagist"_s, u"cargo"_s,     u"rubygems"_s,
                                   u"nuget"_s, u"go"_s,   u"wordpress"_s, runtimeRegistry};
    QStringList tracked;
    // Walking the fixed order instead of the input sorts the result and drops repeats: "go",
    // "npm", "cargo", "go" gives "cargo", "go", since npm is analysed.
    for (const QString& registry : order) {
        // Runtimes need their own test, because their coverage is not `analyzed` either and they
        // would pass the last one.
        if (registry != runtimeRegistry && registries.contains(registry) &&
            RegistrySearch::coverage(registry) != RegistryCoverage::analyzed)
            tracked.append(registry);
    }
    return tracked;
}

QStringList StackCard::trackedRegistryLabels() const
{
    QStringList registriesOfPackages;
    // Repeats are harmless here, as trackedRegistries lists a registry once at most.
    for (const CardPackage& package : packages)
        registriesOfPackages.append(package.registry);
    QStringList labels;
    for (const QString& registry : trackedRegistries(registriesOfPackages))
        labels.append(RegistrySearch::label(registry));
    return labels;
}
