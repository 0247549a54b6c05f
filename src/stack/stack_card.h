#pragma once

#include "model/text_map.h"
#include "stack/card_package.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Project;
class TavrinAnalysis;
class TavrinLockfile;
class TavrinPackage;
class TavrinProjectRef;
struct BenchByRepo;

// One project of the account's package inventory as its card on the stack
// shows it: its package cards, how many are behind and by how much, what the
// repository's lockfiles say, and which registries are tracked without being
// analysed. A plain value, built afresh from the caches for every drawing.
struct StackCard {
    // The inventory project's id as upper-case UUID text.
    QString id;
    // The bench project's name when the repository is on the bench, else the
    // inventory project's.
    QString name;
    QString projectName;
    Project* bench = nullptr;
    std::optional<QString> repo;
    bool isScanned = true;
    QList<CardPackage> packages;
    int major = 0;
    int minor = 0;
    int patch = 0;
    int current = 0;
    int pending = 0;
    int skipped = 0;
    QStringList lockfiles;
    QStringList missingLockfileFor;
    TextMap runtime;
    QStringList registries;

    // The committed lockfiles, the display names of registries without one
    // (both sorted by code point, duplicates kept) and the runtimes of the
    // repository's lockfile rows, a later row's version winning.
    struct LockfileInfo {
        QStringList lockfiles;
        QStringList missing;
        TextMap runtime;
    };

    // None when no package names the project.
    static std::optional<StackCard> build(const TavrinProjectRef& ref, const QList<TavrinPackage*>& packages,
                                          const QList<TavrinLockfile*>& lockfiles,
                                          const QList<TavrinAnalysis*>& analyses, const BenchByRepo& benchByKey);
    static LockfileInfo lockfileInfo(const std::optional<QString>& repo, const QList<TavrinLockfile*>& rows);
    // The registries among `registries` that are tracked for new releases but
    // not analysed, in the stack's fixed registry order.
    static QStringList trackedRegistries(const QStringList& registries);
    // Their display names for this card's packages.
    QStringList trackedRegistryLabels() const;
    // Whether the repository is known and read, so unjudged packages of
    // analysed registries need a look rather than merely being behind.
    bool hasRepo() const { return repo.has_value() && isScanned; }

    friend bool operator==(const StackCard&, const StackCard&) = default;
};
