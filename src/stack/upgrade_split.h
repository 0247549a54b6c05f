#pragma once

#include "stack/card_package.h"

#include <QList>

// Whether a project's repository is one the hosted account knows and reads.
enum class RepoKnown { no, yes };

// A project's package cards sorted by what can be done about them: upgrade
// now with the others, upgrade on its own, blocked, have a person look, or
// merely behind. Cards with no jump to take, a skipped latest version or a
// runtime are in no group. Each group runs majors, then minors, then patches,
// and by name as a file manager lists names within each.
struct UpgradeSplit {
    QList<CardPackage> ready;
    QList<CardPackage> readySeparately;
    QList<CardPackage> blocked;
    QList<CardPackage> needsCheck;
    QList<CardPackage> behind;

    UpgradeSplit() = default;
    UpgradeSplit(const QList<CardPackage>& packages, RepoKnown hasRepo);

    // Something can be upgraded now, with the batch or on its own.
    bool hasReady() const { return !ready.isEmpty() || !readySeparately.isEmpty(); }
    bool isEmpty() const;

    friend bool operator==(const UpgradeSplit&, const UpgradeSplit&) = default;
};
