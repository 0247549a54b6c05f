#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What one scan of the chosen repositories found: packages, runtimes, how many
// repositories were read and which had no manifest at their root.
struct ScanResult {
    struct Package {
        QString packageName;
        QString displayName;
        QString registry;
        QStringList repos;
        std::optional<QString> installedVersion;
        // A repository whose version is unknown keeps its entry, without one.
        QMap<QString, std::optional<QString>> versionsByRepo;

        QString id() const { return packageName + u"::"_qs + registry; }
        static std::optional<Package> decode(const QJsonValue& value);
        friend bool operator==(const Package&, const Package&) = default;
    };

    // A runtime; its identity matches that of a package of the "runtime" registry.
    struct Stack {
        QString packageName;
        QString name;
        QStringList repos;

        QString id() const { return packageName + u"::runtime"_qs; }
        static std::optional<Stack> decode(const QJsonValue& value);
        friend bool operator==(const Stack&, const Stack&) = default;
    };

    struct Skipped {
        QString repo;
        QString name;

        static std::optional<Skipped> decode(const QJsonValue& value);
        friend bool operator==(const Skipped&, const Skipped&) = default;
    };

    QList<Package> packages;
    QList<Stack> stacks;
    qint64 reposScanned = 0;
    QList<Skipped> skipped;

    friend bool operator==(const ScanResult&, const ScanResult&) = default;
};
