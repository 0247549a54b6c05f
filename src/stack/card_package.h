#pragma once

#include "model/package_bump.h"
#include "model/upgrade_blocker.h"
#include "model/upgrade_state.h"
#include "model/upgrade_step.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class TavrinAnalysis;
class TavrinPackage;

// One package in one project, as that project's upgrade card shows it: the
// version the project has, where it should move, how large the jump is and
// what the analysis of the project's repository says. A plain value: it holds
// nothing of the cache it was built from.
struct CardPackage {
    QUuid id;
    QString name;
    QString registry;
    std::optional<QString> from;
    QString to;
    std::optional<QString> latestVersion;
    std::optional<PackageBump> bump;
    std::optional<QString> skippedVersion;
    std::optional<UpgradeState> state;
    QList<UpgradeBlocker> blockers;
    QList<UpgradeStep> plan;
    std::optional<QString> unknownReason;
    bool batchSafe = false;

    // `from` is the project's entry in `versionsByRepo`, else the installed
    // version. The analysis is the first of `analyses` for exactly this
    // repository key and package name; without a key there is none, whatever
    // other repositories say. `to` is its target when not empty, else the latest
    // version, else empty.
    static CardPackage build(const TavrinPackage& package, const QString& projectName,
                             const std::optional<QString>& repo, const QList<TavrinAnalysis*>& analyses);

    // "1.2.0 → 1.4.1" when there is a jump, else the version the project has,
    // else the latest, else "—".
    QString jumpText() const;

    friend bool operator==(const CardPackage&, const CardPackage&) = default;
};
