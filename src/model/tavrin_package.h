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

    QUuid id() const { return m_id; }
    void setId(QUuid v) { assign(m_id, v); }
    QString name() const { return m_name; }
    void setName(QString v) { assign(m_name, std::move(v)); }
    QString packageName() const { return m_packageName; }
    void setPackageName(QString v) { assign(m_packageName, std::move(v)); }
    QString registry() const { return m_registry; }
    void setRegistry(QString v) { assign(m_registry, std::move(v)); }
    std::optional<QString> installedVersion() const { return m_installedVersion; }
    void setInstalledVersion(std::optional<QString> v) { assign(m_installedVersion, std::move(v)); }
    std::optional<QString> latestVersion() const { return m_latestVersion; }
    void setLatestVersion(std::optional<QString> v) { assign(m_latestVersion, std::move(v)); }
    // Installed version per repository key.
    TextMap versionsByRepo() const { return m_versionsByRepo; }
    void setVersionsByRepo(TextMap v) { assign(m_versionsByRepo, std::move(v)); }
    std::optional<QString> skippedVersion() const { return m_skippedVersion; }
    void setSkippedVersion(std::optional<QString> v) { assign(m_skippedVersion, std::move(v)); }
    QString homepage() const { return m_homepage; }
    void setHomepage(QString v) { assign(m_homepage, std::move(v)); }
    QString summary() const { return m_summary; }
    void setSummary(QString v) { assign(m_summary, std::move(v)); }
    // Names of the account projects the package is attached to.
    QStringList projects() const { return m_projects; }
    void setProjects(QStringList v) { assign(m_projects, std::move(v)); }
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }
    void setLastChecked(std::optional<QDateTime> v) { assign(m_lastChecked, std::move(v)); }
    QDateTime fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(QDateTime v) { assign(m_fetchedAt, std::move(v)); }

    // The installed version when every repository holds the same one, "N versions"
    // when they differ, and `installedVersion` when no repository is listed.
    std::optional<QString> installedRange() const;
    // The jump that waits: none when the user skipped exactly the newest version;
    // else the largest jump of any repository to the newest version, or the jump
    // from `installedVersion` when no repository is listed.
    std::optional<PackageBump> bump() const;

private:
    QUuid m_id;
    QString m_name;
    QString m_packageName;
    QString m_registry;
    std::optional<QString> m_installedVersion;
    std::optional<QString> m_latestVersion;
    TextMap m_versionsByRepo;
    std::optional<QString> m_skippedVersion;
    QString m_homepage;
    QString m_summary;
    QStringList m_projects;
    std::optional<QDateTime> m_lastChecked;
    QDateTime m_fetchedAt;
};
