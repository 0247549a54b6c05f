/*
 * Counts package cards into one rollup per repository. The cache version fetches three lists and
 * hands them to the list version, which drops deleted rows, builds a card for each live package
 * that names a project and passes it to the counting function. That function adds to the rollup it
 * is given, so each project starts with a fresh one.
 */
#include "stack/project_rollups.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/store/model_context.h"
#include "stack/card_package.h"

using namespace Qt::StringLiterals;

namespace {

template <class T> QList<T*> live(const QList<T*>& objects)
{
    QList<T*> kept;
    for (T* object : objects) {
        if (!object->isDeleted())
            kept.append(object);
    }
    return kept;
}

} // namespace

void countPackage(ProjectRollup& rollup, const CardPackage& card)
{
    if (card.registry == u"runtime"_s)
        return;
    if (!card.latestVersion) {
        ++rollup.pending;
        return;
    }
    // The latest version is known to be set here, so a package without a skipped version cannot
    // match. Ahead of the pending return, two absent versions would compare equal.
    const bool skipped = card.skippedVersion == card.latestVersion;
    // A skipped minor jump adds one to current and one to skipped, but nothing to minor: skipped
    // is a part of current, not a count beside it.
    if (!card.bump || skipped)
        ++rollup.current;
    if (skipped)
        ++rollup.skipped;
    if (skipped || !card.bump)
        return;
    switch (*card.bump) {
    case PackageBump::major:
        ++rollup.major;
        break;
    case PackageBump::minor:
        ++rollup.minor;
        break;
    case PackageBump::patch:
        ++rollup.patch;
        break;
    }
    // Ready and blocked are parts of the three jump counts, so adding them to those would count a
    // package twice.
    if (card.state == UpgradeState::clear)
        ++rollup.ready;
    if (card.state == UpgradeState::blockedWithPath || card.state == UpgradeState::blockedNoPath)
        ++rollup.blocked;
}

QHash<QString, ProjectRollup> projectRollups(const QList<TavrinPackage*>& packages,
                                             const QList<TavrinProjectRef*>& projects,
                                             const QList<TavrinAnalysis*>& analyses)
{
    const QList<TavrinPackage*> livePackages = live(packages);
    const QList<TavrinAnalysis*> liveAnalyses = live(analyses);
    QHash<QString, ProjectRollup> rollups;
    for (const TavrinProjectRef* project : projects) {
        const std::optional<QString> repo = project->repo();
        if (project->isDeleted() || !repo)
            continue;
        ProjectRollup rollup;
        // Tells a project without live packages, which gets no entry, from one with only runtimes,
        // which gets an entry with nothing counted.
        bool collected = false;
        for (const TavrinPackage* package : livePackages) {
            if (!package->projects().contains(project->name()))
                continue;
            collected = true;
            countPackage(rollup, CardPackage::build(*package, project->name(), repo, liveAnalyses));
        }
        if (collected)
            rollups.insert(*repo, rollup);
    }
    return rollups;
}

QHash<QString, ProjectRollup> projectRollups(const ModelContext& caches)
{
    const auto packages = caches.fetch<TavrinPackage>();
    const auto projects = caches.fetch<TavrinProjectRef>();
    const auto analyses = caches.fetch<TavrinAnalysis>();
    if (!packages || !projects || !analyses)
        return {};
    return projectRollups(*packages, *projects, *analyses);
}
