/*
 * Sorts watched packages under the account projects that claim them and orders the groups for
 * display. build() takes a snapshot of each live package, indexes the snapshots by project name,
 * makes a group for each live project that has some, and gathers the rest in an unassigned group.
 * filtered(), narrowed() and keepsAny() work on the finished snapshots and share filterKeeps(), so
 * they agree on what a filter lets through.
 */
#include "stack/package_group.h"

#include "model/bench_by_repo.h"
#include "model/category.h"
#include "model/project.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/name_order.h"

#include <QHash>

#include <algorithm>

namespace {

// Behind first, the larger jump first, then by name as a file manager orders.
void sortPackages(QList<PackageSnapshot>& snapshots, const NameOrder& order)
{
    // The order rests on the numeric values of PackageBump. The 3 stands for no bump and has to
    // stay above those values for packages that are not behind to come last.
    const auto rank = [](const PackageSnapshot& snapshot) { return snapshot.bump ? int(*snapshot.bump) : 3; };
    // Name keys are made once per snapshot, as the comparator below runs many times for each.
    QHash<QUuid, QByteArray> keys;
    for (const PackageSnapshot& snapshot : std::as_const(snapshots))
        keys.insert(snapshot.id, order.key(snapshot.packageName));
    std::ranges::stable_sort(snapshots, [&](const PackageSnapshot& a, const PackageSnapshot& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return keys.value(a.id) < keys.value(b.id);
    });
}

qsizetype behindOf(const QList<PackageSnapshot>& snapshots)
{
    return std::ranges::count_if(snapshots, [](const PackageSnapshot& snapshot) { return snapshot.bump.has_value(); });
}

// Under `ready` a package needs both a bump and a clear verdict: one that is up to date is dropped
// even when clear, and so is one without a verdict.
bool filterKeeps(const PackageSnapshot& snapshot, PackageFilter filter)
{
    return filter == PackageFilter::all ||
           (snapshot.bump &&
            (filter == PackageFilter::outdated || snapshot.verdict == std::optional(UpgradeState::clear)));
}

} // namespace

QList<PackageSnapshot> PackageGroup::filtered(const QList<PackageSnapshot>& snapshots, PackageFilter filter)
{
    QList<PackageSnapshot> kept;
    for (const PackageSnapshot& snapshot : snapshots) {
        if (filterKeeps(snapshot, filter))
            kept.append(snapshot);
    }
    return kept;
}

bool PackageGroup::keepsAny(const QList<PackageGroup>& groups, PackageFilter filter)
{
    return std::ranges::any_of(groups, [filter](const PackageGroup& group) {
        return std::ranges::any_of(group.packages,
                                   [filter](const PackageSnapshot& snapshot) { return filterKeeps(snapshot, filter); });
    });
}

QList<PackageGroup> PackageGroup::narrowed(const QList<PackageGroup>& groups, PackageFilter filter)
{
    if (filter == PackageFilter::all)
        return groups;
    QList<PackageGroup> kept;
    for (const PackageGroup& group : groups) {
        // The copy carries `behind` along unchanged: a group with 5 behind of which 2 are ready
        // keeps 2 packages and still says 5.
        PackageGroup narrow = group;
        narrow.packages = filtered(group.packages, filter);
        if (!narrow.packages.isEmpty())
            kept.append(std::move(narrow));
    }
    return kept;
}

QList<PackageGroup> PackageGroup::build(const QList<TavrinProjectRef*>& refs, const QList<TavrinPackage*>& packages,
                                        const QList<TavrinAnalysis*>& analyses, const BenchByRepo& bench)
{
    // A snapshot's verdict reads only the analyses of its own name: handing
    // each package those alone keeps a large stack from costing packages
    // times analyses.
    QHash<QString, QList<TavrinAnalysis*>> analysesByName;
    for (TavrinAnalysis* analysis : analyses) {
        if (!analysis->isDeleted())
            analysesByName[analysis->packageName()].append(analysis);
    }
    QList<PackageSnapshot> snapshots;
    QHash<QString, QList<qsizetype>> byProject;
    for (const TavrinPackage* package : packages) {
        if (package->isDeleted())
            continue;
        // byProject and `claimed` both refer to snapshots by this index, so the list must not be
        // reordered or shortened before the unclaimed ones are gathered.
        const qsizetype index = snapshots.size();
        snapshots.append(PackageSnapshot(*package, analysesByName.value(package->packageName())));
        for (const QString& project : package->projects()) {
            QList<qsizetype>& claimed = byProject[project];
            // Keeps a package that names a project twice from being listed twice there. Indexes
            // only grow, so looking at the last entry is enough: package 4 with projects a, b, a
            // enters 4 under a once.
            if (claimed.isEmpty() || claimed.last() != index)
                claimed.append(index);
        }
    }

    const NameOrder order;
    QList<PackageGroup> groups;
    QList<bool> claimed(snapshots.size(), false);
    // Takes its own copy of the list, since it sorts it and then moves it into the group. A group
    // without packages is not added.
    const auto addGroup = [&](PackageGroup group, QList<PackageSnapshot> own) {
        if (own.isEmpty())
            return;
        group.behind = behindOf(own);
        sortPackages(own, order);
        group.packages = std::move(own);
        groups.append(std::move(group));
    };
    for (const TavrinProjectRef* ref : refs) {
        // A deleted project claims nothing, so its packages fall to the unassigned group unless
        // another live project names them.
        if (ref->isDeleted())
            continue;
        const QList<qsizetype> indexes = byProject.value(ref->name());
        if (indexes.isEmpty())
            continue;
        QList<PackageSnapshot> own;
        for (const qsizetype index : indexes) {
            own.append(snapshots.at(index));
            // Several projects may claim the same package, which then appears in each of their
            // groups; the flag only keeps it out of the unassigned one.
            claimed[index] = true;
        }
        const std::optional<QString> repo = ref->repo();
        // Stays null when the project has no repository or the bench has no match; the group then
        // goes by its account name and has no hue.
        const Project* project = repo && !bench.byKey.isEmpty() ? bench.project(*repo) : nullptr;
        PackageGroup group{.id = ref->id().toString(QUuid::WithoutBraces).toUpper()};
        if (project) {
            group.title = project->name();
            group.subtitle = ref->name();
            if (const Category* category = project->category())
                group.hue = category->hue().border;
        } else {
            group.title = ref->name();
            group.subtitle = repo;
            if (repo)
                group.adoptable = Adoptable{ref->name(), *repo};
        }
        addGroup(std::move(group), own);
    }
    QList<PackageSnapshot> unclaimed;
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        if (!claimed.at(i))
            unclaimed.append(snapshots.at(i));
    }
    addGroup(PackageGroup{.id = unassignedID,
                          .title = QStringLiteral("Unassigned"),
                          .subtitle = QStringLiteral("Watched, but on no project in Tavrin")},
             unclaimed);

    // Keyed by group id and not by title, as two groups may bear the same title.
    QHash<QString, QByteArray> titleKeys;
    for (const PackageGroup& group : std::as_const(groups))
        titleKeys.insert(group.id, order.key(group.title));
    // Groups with 3, 1 and 3 behind come out as 3, 3, 1, the two threes in title order. The
    // unassigned group has no fixed place and is sorted like the others.
    std::ranges::stable_sort(groups, [&](const PackageGroup& a, const PackageGroup& b) {
        if (a.behind != b.behind)
            return a.behind > b.behind;
        return titleKeys.value(a.id) < titleKeys.value(b.id);
    });
    return groups;
}
