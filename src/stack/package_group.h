#pragma once

#include "stack/package_filter.h"
#include "stack/package_snapshot.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class TavrinAnalysis;
class TavrinPackage;
class TavrinProjectRef;
struct BenchByRepo;

// One heading of the dashboard and the watched packages under it: an account
// project, named after the bench project its repository backs when there is
// one, or the packages no account project claims.
struct PackageGroup {
    // An account project with a repository that no bench project backs.
    struct Adoptable {
        QString name;
        QString repo;
        friend bool operator==(const Adoptable&, const Adoptable&) = default;
    };

    static inline const QString unassignedID = QStringLiteral("unassigned");

    // The account project's id in upper case, or `unassignedID`.
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QColor> hue;
    // What the filter lets through, behind first, the larger jumps first.
    QList<PackageSnapshot> packages;
    // How many of the group's packages are behind, whatever the filter.
    qsizetype behind = 0;
    std::optional<Adoptable> adoptable;

    // Every group, with all of its packages, the furthest behind first, ties
    // by title in the order a file manager lists names. Objects marked
    // deleted are left out.
    static QList<PackageGroup> build(const QList<TavrinProjectRef*>& refs, const QList<TavrinPackage*>& packages,
                                     const QList<TavrinAnalysis*>& analyses, const BenchByRepo& bench);
    // The groups under a filter: each with what the filter lets through, in
    // the same order, and those left with nothing dropped. Neither a group's
    // place nor its count behind depends on the filter, so a screen builds the
    // groups once and narrows them as its filter moves.
    static QList<PackageGroup> narrowed(const QList<PackageGroup>& groups, PackageFilter filter);
    // The snapshots the filter lets through, in their order.
    static QList<PackageSnapshot> filtered(const QList<PackageSnapshot>& snapshots, PackageFilter filter);
    // Whether the filter lets any package of the groups through.
    static bool keepsAny(const QList<PackageGroup>& groups, PackageFilter filter);
};
