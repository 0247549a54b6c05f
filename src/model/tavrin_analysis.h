#pragma once

#include "model/upgrade_blocker.h"
#include "model/upgrade_state.h"
#include "model/upgrade_step.h"
#include "platform/store/model_object.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// The hosted account's analysis of upgrading one package in one repository: the
// target version, the verdict, what blocks it and the steps it takes. A cache in
// memory, never synced.
class TavrinAnalysis : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    TavrinAnalysis(QUuid id, QString repo, QString packageName);
    explicit TavrinAnalysis(LoadingTag) {}

    QUuid id() const { return m_id; }
    void setId(QUuid v) { assign(m_id, v); }
    // The repository key, as `RemoteSource::key` writes it.
    QString repo() const { return m_repo; }
    void setRepo(QString v) { assign(m_repo, std::move(v)); }
    QString packageName() const { return m_packageName; }
    void setPackageName(QString v) { assign(m_packageName, std::move(v)); }
    QString registry() const { return m_registry; }
    void setRegistry(QString v) { assign(m_registry, std::move(v)); }
    std::optional<QString> currentVersion() const { return m_currentVersion; }
    void setCurrentVersion(std::optional<QString> v) { assign(m_currentVersion, std::move(v)); }
    QString targetVersion() const { return m_targetVersion; }
    void setTargetVersion(QString v) { assign(m_targetVersion, std::move(v)); }
    // The verdict as the account wrote it, known to the bench or not.
    QString stateRaw() const { return m_stateRaw; }
    void setStateRaw(QString v) { assign(m_stateRaw, std::move(v)); }
    // A text that names no verdict reads as `unknown`.
    UpgradeState state() const;
    QList<UpgradeBlocker> blockers() const { return m_blockers; }
    void setBlockers(QList<UpgradeBlocker> v) { assign(m_blockers, std::move(v)); }
    QList<UpgradeStep> upgradePlan() const { return m_upgradePlan; }
    void setUpgradePlan(QList<UpgradeStep> v) { assign(m_upgradePlan, std::move(v)); }
    std::optional<QString> unknownReason() const { return m_unknownReason; }
    void setUnknownReason(std::optional<QString> v) { assign(m_unknownReason, std::move(v)); }
    bool batchSafe() const { return m_batchSafe; }
    void setBatchSafe(bool v) { assign(m_batchSafe, v); }
    QList<UpgradeBlocker> manifestUpdates() const { return m_manifestUpdates; }
    void setManifestUpdates(QList<UpgradeBlocker> v) { assign(m_manifestUpdates, std::move(v)); }
    std::optional<QString> dependencyKind() const { return m_dependencyKind; }
    void setDependencyKind(std::optional<QString> v) { assign(m_dependencyKind, std::move(v)); }
    QDateTime fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(QDateTime v) { assign(m_fetchedAt, std::move(v)); }

private:
    QUuid m_id;
    QString m_repo;
    QString m_packageName;
    QString m_registry;
    std::optional<QString> m_currentVersion;
    QString m_targetVersion;
    QString m_stateRaw = rawText(UpgradeState::unknown);
    QList<UpgradeBlocker> m_blockers;
    QList<UpgradeStep> m_upgradePlan;
    std::optional<QString> m_unknownReason;
    bool m_batchSafe = false;
    QList<UpgradeBlocker> m_manifestUpdates;
    std::optional<QString> m_dependencyKind;
    QDateTime m_fetchedAt;
};
