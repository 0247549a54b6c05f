#pragma once

#include "gate/gate_file.h"

#include <QList>
#include <QString>

#include <optional>

// One package version that a change moves, read from the diff of a manifest it
// touches or, failing that, from a bump title. Versions stay texts: they are
// only cleaned of range operators and compared for equality.
struct DependencyChange {
    // A package name and the cleaned version one manifest line gives it.
    struct Pin {
        QString name;
        QString version;
        friend bool operator==(const Pin&, const Pin&) = default;
    };

    QString name;
    // "npm", "packagist", "cargo", "rubygems" or "pypi": the very words the
    // cached packages and release briefings carry, which look bumps up by them.
    QString registry;
    // Absent for a new dependency and for a title that names only the target.
    std::optional<QString> from;
    QString to;

    // The bumps of the files' manifests in the files' order, one per registry
    // and name, the first file winning; the title's bump only when no manifest
    // line gives one.
    static QList<DependencyChange> changes(const QList<GateFile>& files, const QString& title);
    // The registry of a manifest that is read; none for lockfiles and
    // everything else.
    static std::optional<QString> registryForPath(const QString& path);
    // One file's bumps in line order, added lines paired with removed ones by
    // name.
    static QList<DependencyChange> fromPatch(const QString& patch, const QString& registry);
    // One manifest line without its diff mark; none unless it pins a version
    // that begins with a digit.
    static std::optional<Pin> parseLine(const QString& line, const QString& registry);
    // Without surrounding blanks, leading range operators and a "v", cut at
    // the first space or comma.
    static QString cleanVersion(const QString& version);
    // "Bump x from a to b" or "Update [dependency] x to b", optionally behind
    // "chore(deps):" or "chore(deps-dev):", always read as npm.
    static std::optional<DependencyChange> fromTitle(const QString& title);

    friend bool operator==(const DependencyChange&, const DependencyChange&) = default;
};
