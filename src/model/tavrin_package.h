#pragma once

#include "model/package_bump.h"
#include "model/text_map.h"
#include "platform/store/model_context.h"
#include "platform/store/model_object.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

// One package the user watches, as the hosted account last listed it: the
// versions installed in each repository, the newest and the skipped version, and
// the account projects it belongs to. A cache in memory, never synced.
class TavrinPackage : public ModelObject {
public:
    static const EntityDescription& entityDescription();

    // The packages whose `projects` name `project` exactly, in fetch order.
    // While no package waits to be saved SQLite picks their rows, so a large
    // cache is not made into objects whole; otherwise every package is judged
    // in memory.
    static std::expected<QList<TavrinPackage*>, StoreError> ofProject(const QString& project,
                                                                      const ModelContext& context);
    const EntityDescription& entity() const override { return entityDescription(); }

    TavrinPackage(QUuid id, QString packageName);
    explicit TavrinPackage(LoadingTag) {}

    QUuid id() const { return id_; }
    void setId(QUuid v) { assign(id_, v); }
    QString name() const { return name_; }
    void setName(QString v) { assign(name_, std::move(v)); }
    QString packageName() const { return packageName_; }
    void setPackageName(QString v) { assign(packageName_, std::move(v)); }
    QString registry() const { return registry_; }
    void setRegistry(QString v) { assign(registry_, std::move(v)); }
    std::optional<QString> installedVersion() const { return installedVersion_; }
    void setInstalledVersion(std::optional<QString> v) { assign(installedVersion_, std::move(v)); }
    std::optional<QString> latestVersion() const { return latestVersion_; }
    void setLatestVersion(std::optional<QString> v) { assign(latestVersion_, std::move(v)); }
    // Installed version per repository key.
    TextMap versionsByRepo() const { return versionsByRepo_; }
    void setVersionsByRepo(TextMap v) { assign(versionsByRepo_, std::move(v)); }
    std::optional<QString> skippedVersion() const { return skippedVersion_; }
    void setSkippedVersion(std::optional<QString> v) { assign(skippedVersion_, std::move(v)); }
    QString homepage() const { return homepage_; }
    void setHomepage(QString v) { assign(homepage_, std::move(v)); }
    QString summary() const { return summary_; }
    void setSummary(QString v) { assign(summary_, std::move(v)); }
    // Names of the account projects the package is attached to.
    QStringList projects() const { return projects_; }
    void setProjects(QStringList v) { assign(projects_, std::move(v)); }
    std::optional<QDateTime> lastChecked() const { return lastChecked_; }
    void setLastChecked(std::optional<QDateTime> v) { assign(lastChecked_, std::move(v)); }
    QDateTime fetchedAt() const { return fetchedAt_; }
    void setFetchedAt(QDateTime v) { assign(fetchedAt_, std::move(v)); }

    // The installed version when every repository holds the same one, "N versions"
    // when they differ, and `installedVersion` when no repository is listed.
    std::optional<QString> installedRange() const;
    // The jump that waits: none when the user skipped exactly the newest version;
    // else the largest jump of any repository to the newest version, or the jump
    // from `installedVersion` when no repository is listed.
    std::optional<PackageBump> bump() const;

private:
    QUuid id_;
    QString name_;
    QString packageName_;
    QString registry_;
    std::optional<QString> installedVersion_;
    std::optional<QString> latestVersion_;
    TextMap versionsByRepo_;
    std::optional<QString> skippedVersion_;
    QString homepage_;
    QString summary_;
    QStringList projects_;
    std::optional<QDateTime> lastChecked_;
    QDateTime fetchedAt_;
};
