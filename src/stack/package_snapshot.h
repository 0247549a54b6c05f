#pragma once

#include "model/package_bump.h"
#include "model/text_map.h"
#include "model/upgrade_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class TavrinAnalysis;
class TavrinPackage;

// One watched package across every project that uses it, as the dashboard
// shows it, with its jump and its verdict over all its analyses. A plain value.
struct PackageSnapshot {
    QUuid id;
    QString packageName;
    QString registry;
    std::optional<QString> installedVersion;
    std::optional<QString> installedRange;
    std::optional<QString> latestVersion;
    TextMap versionsByRepo;
    std::optional<QString> skippedVersion;
    QString homepage;
    QString summary;
    QStringList projects;
    std::optional<QDateTime> lastChecked;
    QDateTime fetchedAt;
    std::optional<PackageBump> bump;
    std::optional<UpgradeState> verdict;

    PackageSnapshot(const TavrinPackage& package, const QList<TavrinAnalysis*>& analyses);

    // Over every analysis of the name, whatever its repository or registry:
    // none without one; clear when all are clear; else blocked without a path
    // when any is, else blocked with a path when any is, else unknown.
    static std::optional<UpgradeState> aggregateVerdict(const QString& packageName,
                                                        const QList<TavrinAnalysis*>& analyses);

    friend bool operator==(const PackageSnapshot&, const PackageSnapshot&) = default;
};
