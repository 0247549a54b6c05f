/*
 * Copies a package's fields into a value and reduces the analyses of its name to a single verdict.
 * The constructor hands its list on to aggregateVerdict() as it is, so the caller settles which
 * analyses can count.
 */
#include "stack/package_snapshot.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"

#include <algorithm>

PackageSnapshot::PackageSnapshot(const TavrinPackage& package, const QList<TavrinAnalysis*>& analyses)
    : id(package.id()), packageName(package.packageName()), registry(package.registry()),
      installedVersion(package.installedVersion()), installedRange(package.installedRange()),
      latestVersion(package.latestVersion()), versionsByRepo(package.versionsByRepo()),
      skippedVersion(package.skippedVersion()), homepage(package.homepage()), summary(package.summary()),
      projects(package.projects()), lastChecked(package.lastChecked()), fetchedAt(package.fetchedAt()),
      bump(package.bump()), verdict(aggregateVerdict(package.packageName(), analyses))
{}

std::optional<UpgradeState> PackageSnapshot::aggregateVerdict(const QString& packageName,
                                                              const QList<TavrinAnalysis*>& analyses)
{
    // Raw texts are compared, so a text that matches no state listed below is not lost: together
    // with a clear one it gives unknown.
    QList<QString> states;
    for (const TavrinAnalysis* analysis : analyses) {
        if (analysis->packageName() == packageName)
            states.append(analysis->stateRaw());
    }
    // Needed before the all_of test, which is true for an empty list and would call a package
    // without analyses clear.
    if (states.isEmpty())
        return std::nullopt;
    const auto any = [&states](UpgradeState state) { return states.contains(rawText(state)); };
    if (std::ranges::all_of(states, [](const QString& raw) { return raw == rawText(UpgradeState::clear); }))
        return UpgradeState::clear;
    if (any(UpgradeState::blockedNoPath))
        return UpgradeState::blockedNoPath;
    if (any(UpgradeState::blockedWithPath))
        return UpgradeState::blockedWithPath;
    return UpgradeState::unknown;
}
