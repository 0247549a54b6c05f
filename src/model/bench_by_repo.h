#pragma once

#include <QHash>
#include <QList>
#include <QString>

class Project;

// The bench projects by the key of their repository, so that the stack caches,
// which name repositories by key, can find the bench project behind one. Keys
// are compared without regard to letter case.
struct BenchByRepo {
    BenchByRepo() = default;
    // Files every live project with a live remote under its lower-cased
    // repository key; of two projects with the same key the earlier one stays.
    explicit BenchByRepo(const QList<Project*>& projects);

    // The project filed under the lower-cased key, or nullptr.
    Project* project(const QString& key) const;

    QHash<QString, Project*> byKey;
};
