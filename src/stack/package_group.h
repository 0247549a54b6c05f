#pragma once

#include "stack/package_snapshot.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class TavrinAnalysis;
class TavrinPackage;
class TavrinProjectRef;
struct BenchByRepo;

// Which watched packages the dashboard shows.
enum class PackageFilter { all, outdated, ready };

// The watched packages of one account project, as the dashboard heads and
// lists them, or of none: the group of packages no project claims.
struct PackageGroup {
    // An account project with a repository no bench project backs: the
    // dashboard offers to put it on the bench.
    struct Adoptable {
        QString name;
        QString repo;
        friend bool operator==(const Adoptable&, const Adoptable&) = default;
    };

    // The unclaimed packages' group's id; no project's id has this form.
    static inline const QString unassignedID = QStringLiteral("unassigned");

    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QColor> hue;
    QList<PackageSnapshot> packages;
    // How many of the group's packages are behind, whatever the filter hides.
    qsizetype behind = 0;
    std::optional<Adoptable> adoptable;

    // One group per live account project with packages that pass the filter,
    // then the packages no project claims; the groups furthest behind first,
    // then by title as a file manager orders names.
    static QList<PackageGroup> groups(const QList<TavrinProjectRef*>& refs, const QList<TavrinPackage*>& packages,
                                      const QList<TavrinAnalysis*>& analyses, const BenchByRepo& bench,
                                      PackageFilter filter);
    static QList<PackageSnapshot> filtered(const QList<PackageSnapshot>& snapshots, PackageFilter filter);

    friend bool operator==(const PackageGroup&, const PackageGroup&) = default;
};
