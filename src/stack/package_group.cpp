#include "stack/package_group.h"

#include "model/bench_by_repo.h"
#include "model/category.h"
#include "model/category_hue.h"
#include "model/project.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/name_order.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

int groupBumpRank(const std::optional<PackageBump>& bump)
{
    return bump ? int(*bump) : 3;
}

qsizetype behindCount(const QList<PackageSnapshot>& snapshots)
{
    return std::ranges::count_if(snapshots, [](const PackageSnapshot& s) { return s.bump.has_value(); });
}

// Behind first, the larger jump first, then by name as a file manager orders
// names; a key per name is made once.
QList<PackageSnapshot> inPackageOrder(QList<PackageSnapshot> snapshots, const NameOrder& order)
{
    QList<std::pair<std::pair<int, QByteArray>, PackageSnapshot>> keyed;
    keyed.reserve(snapshots.size());
    for (PackageSnapshot& snapshot : snapshots)
        keyed.append({{groupBumpRank(snapshot.bump), order.key(snapshot.packageName)}, std::move(snapshot)});
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<PackageSnapshot> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, snapshot] : keyed)
        sorted.append(std::move(snapshot));
    return sorted;
}

} // namespace

QList<PackageSnapshot> PackageGroup::filtered(const QList<PackageSnapshot>& snapshots, PackageFilter filter)
{
    QList<PackageSnapshot> kept;
    for (const PackageSnapshot& snapshot : snapshots) {
        switch (filter) {
        case PackageFilter::all:
            kept.append(snapshot);
            break;
        case PackageFilter::outdated:
            if (snapshot.bump)
                kept.append(snapshot);
            break;
        case PackageFilter::ready:
            if (snapshot.bump && snapshot.verdict == UpgradeState::clear)
                kept.append(snapshot);
            break;
        }
    }
    return kept;
}

QList<PackageGroup> PackageGroup::groups(const QList<TavrinProjectRef*>& refs, const QList<TavrinPackage*>& packages,
                                         const QList<TavrinAnalysis*>& analyses, const BenchByRepo& bench,
                                         PackageFilter filter)
{
    const NameOrder order;
    QList<TavrinAnalysis*> liveAnalyses = analyses;
    liveAnalyses.removeIf([](const TavrinAnalysis* analysis) { return analysis->isDeleted(); });
    // Every package's snapshot, made once whatever number of projects claim it.
    QHash<const TavrinPackage*, PackageSnapshot> snapshots;
    for (const TavrinPackage* package : packages)
        snapshots.insert(package, PackageSnapshot(*package, liveAnalyses));

    QSet<QUuid> claimed;
    QList<PackageGroup> groups;
    for (const TavrinProjectRef* ref : refs) {
        if (ref->isDeleted())
            continue;
        QList<PackageSnapshot> own;
        for (const TavrinPackage* package : packages) {
            if (package->projects().contains(ref->name())) {
                own.append(*snapshots.constFind(package));
                claimed.insert(package->id());
            }
        }
        if (own.isEmpty())
            continue;
        const Project* project = ref->repo() && !bench.byKey.isEmpty() ? bench.project(*ref->repo()) : nullptr;
        QList<PackageSnapshot> shown = filtered(own, filter);
        if (shown.isEmpty())
            continue;
        PackageGroup group;
        group.id = ref->id().toString(QUuid::WithoutBraces).toUpper();
        if (project) {
            group.title = project->name();
            group.subtitle = ref->name();
            if (const Category* category = project->category())
                group.hue = category->hue().border;
        } else {
            group.title = ref->name();
            group.subtitle = ref->repo();
            if (ref->repo())
                group.adoptable = Adoptable{ref->name(), *ref->repo()};
        }
        group.packages = inPackageOrder(std::move(shown), order);
        group.behind = behindCount(own);
        groups.append(std::move(group));
    }

    QList<PackageSnapshot> unclaimed;
    for (const TavrinPackage* package : packages)
        if (!claimed.contains(package->id()))
            unclaimed.append(*snapshots.constFind(package));
    if (QList<PackageSnapshot> shown = filtered(unclaimed, filter); !shown.isEmpty()) {
        PackageGroup group;
        group.id = unassignedID;
        group.title = u"Unassigned"_s;
        group.subtitle = u"Watched, but on no project in Tavrin"_s;
        group.packages = inPackageOrder(std::move(shown), order);
        group.behind = behindCount(unclaimed);
        groups.append(std::move(group));
    }

    QList<QByteArray> titleKeys;
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        titleKeys.append(order.key(groups[i].title));
        indices.append(i);
    }
    std::ranges::stable_sort(indices, [&](qsizetype a, qsizetype b) {
        if (groups[a].behind != groups[b].behind)
            return groups[a].behind > groups[b].behind;
        return titleKeys[a] < titleKeys[b];
    });
    QList<PackageGroup> sorted;
    sorted.reserve(groups.size());
    for (qsizetype i : indices)
        sorted.append(std::move(groups[i]));
    return sorted;
}
