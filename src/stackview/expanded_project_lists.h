#pragma once

#include "model/text_map.h"
#include "stack/card_package.h"
#include "stack/service_snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class ModelContext;
class Project;

// What the full view of one account project shows, worked out from the stack
// caches and the bench at one moment: the project's packages as cards, what
// could be put on it, its platforms, and what is ready to upgrade and how. A
// plain value, made again whenever the caches change.
struct ExpandedProjectLists {
    // A package or platform that can be put on the project.
    struct Choice {
        QUuid id;
        QString name;
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // What the scan read of the project's repository.
    struct RepoFacts {
        std::optional<QString> repo;
        QStringList lockfiles;
        QStringList missingLockfileFor;
        TextMap runtime;
    };

    // The project's packages (its name in their projects, exactly), by name as
    // a file manager orders names.
    QList<CardPackage> attached;
    // The packages it could take: not on it, and no runtime; in the caches'
    // order, since only an open add row needs them by name (byName).
    QList<Choice> addablePackages;
    // The platforms on it, by their shown name.
    QList<ServiceSnapshot> services;
    QList<Choice> addableServices;
    // Ready cards that can move together, and those that must move alone.
    QList<CardPackage> batchReady;
    QList<CardPackage> oneAtATime;
    // The one npm line for the batch-ready npm cards.
    std::optional<QString> npmBatch;
    // Batch-ready cards the npm line leaves out: each moves with its own line.
    QList<CardPackage> readyOnTheirOwn;

    static ExpandedProjectLists of(const ModelContext& context, const QString& projectName,
                                   const std::optional<QString>& repo);
    // Choices as a file manager orders names.
    static QList<Choice> byName(QList<Choice> choices);

    // The card is covered by the npm batch line.
    bool isInBatch(const CardPackage& card) const;
    // Something is ready to move, in the batch or on its own.
    bool hasReady() const { return !batchReady.isEmpty() || !oneAtATime.isEmpty(); }

    // The user skipped exactly the latest version.
    static bool isSkipped(const CardPackage& card);
    // Behind, not skipped, and clear to take.
    static bool isReady(const CardPackage& card);
    // The jump's size, unless the card is not behind or skipped.
    static std::optional<PackageBump> tone(const CardPackage& card);
    // The card's own upgrade line, only for a ready card with a target the
    // upgrade command rules accept.
    static std::optional<QString> singleCommand(const CardPackage& card);
    // Release notes can be shown for the jump: npm or PyPI, with both ends.
    static bool canBrief(const CardPackage& card);
    static bool isExpandable(const CardPackage& card);

    // The facts line: repository, runtimes, lockfiles, a missing lockfile,
    // and the package count.
    static QStringList facts(const RepoFacts& facts, qsizetype packageCount);

    // The live, unfinished bench project whose live remote is the repository,
    // letter case aside; the first in the bench's order.
    static Project* benchProject(const ModelContext& context, const std::optional<QString>& repo);
};
