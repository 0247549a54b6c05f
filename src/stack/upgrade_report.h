#pragma once

#include "platform/store/store_error.h"
#include "stack/card_package.h"
#include "stack/upgrade_split.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

class ModelContext;
class Project;
class ProjectTask;
class TavrinBriefing;

// What one repository can upgrade now and how, computed from the stack caches
// whenever it is asked for; nothing of it is stored. The same report keeps
// the batch-upgrade task of a project that files upgrades in step, and writes
// the brief a coding agent is handed with that task.
struct UpgradeReport {
    // The account project's name and repository key.
    QString tavrinProject;
    std::optional<QString> repo;
    // One card per cached package of the project, in the caches' order.
    QList<CardPackage> packages;
    UpgradeSplit split;

    // The marker of a project's batch-upgrade task.
    static const QString batchKey;

    // The report of the first account project whose repository key is exactly
    // `key`; none when no project has it or none of its packages is cached.
    // Fails when the caches cannot be read, so that a failed read is never
    // taken for a repository with nothing to upgrade.
    static std::expected<std::optional<UpgradeReport>, StoreError> load(const QString& key, const ModelContext& caches);

    // "Upgrade kit to 2.0.0", "Upgrade 3 packages together", "Upgrade 2
    // packages together, 1 separately" or "Upgrade 2 packages, one at a time".
    static QString taskTitle(const QList<CardPackage>& ready, const QList<CardPackage>& separate);
    // One npm line for the ready npm packages, a line for each other ready
    // package, then "Separately:" and a line for each separate one. Lines come
    // only from the upgrade command rules: a package they refuse has none.
    static QString installCommands(const QList<CardPackage>& ready, const QList<CardPackage>& separate);
    // How many packages the install lines of a note name.
    static int commandCount(const QString& note);

    // The project's batch-upgrade task: its first live task with the marker
    // that is not done; none when it has none.
    static ProjectTask* batchTask(const Project& project);

    // Files, rewrites or withdraws the project's batch-upgrade task, touching
    // it only while it stands in todo, after a report read from the caches.
    // Without a report nothing changes: the caches do not know the repository
    // or could not be read, which says nothing about what is ready. Whether
    // the task changed; nothing is saved.
    static bool fileUpgradeTask(Project& project, const std::optional<UpgradeSplit>& split, const QDateTime& now);
    // The same for every project that files upgrades, has a repository and is
    // not done, then one save when anything changed. The number of projects
    // whose task changed; nothing changes when the caches cannot be read.
    static int syncUpgradeTasks(ModelContext& context, const QDateTime& now);
    // Files or rewrites the project's batch task from its report and saves it,
    // for handing to an agent at once. Fails, leaving no task to hand over,
    // when nothing is ready, the report cannot be read or the save fails.
    static std::expected<ProjectTask*, QString> fileAndSave(Project& project, ModelContext& context,
                                                            const QDateTime& now);

    // The one-line brief of the upgrade for a coding agent; none when nothing
    // is ready. Texts from release notes go in as quoted data.
    static std::optional<QString> brief(const QString& projectName, const QList<CardPackage>& ready,
                                        const QList<CardPackage>& separate, const QList<TavrinBriefing*>& briefings);
    // The brief of a batch-upgrade task, built from the report at this moment;
    // none for any other task or an untracked repository.
    static std::optional<QString> briefForTask(const ProjectTask& task, const Project& project,
                                               const ModelContext& context);

    friend bool operator==(const UpgradeReport&, const UpgradeReport&) = default;
};
