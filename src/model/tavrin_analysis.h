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

    QUuid id() const { return id_; }
    void setId(QUuid v) { assign(id_, v); }
    // The repository key, as `RemoteSource::key` writes it.
    QString repo() const { return repo_; }
    void setRepo(QString v) { assign(repo_, std::move(v)); }
    QString packageName() const { return packageName_; }
    void setPackageName(QString v) { assign(packageName_, std::move(v)); }
    QString registry() const { return registry_; }
    void setRegistry(QString v) { assign(registry_, std::move(v)); }
    std::optional<QString> currentVersion() const { return currentVersion_; }
    void setCurrentVersion(std::optional<QString> v) { assign(currentVersion_, std::move(v)); }
    QString targetVersion() const { return targetVersion_; }
    void setTargetVersion(QString v) { assign(targetVersion_, std::move(v)); }
    // The verdict as the account wrote it, known to the bench or not.
    QString stateRaw() const { return stateRaw_; }
    void setStateRaw(QString v) { assign(stateRaw_, std::move(v)); }
    // A text that names no verdict reads as `unknown`.
    UpgradeState state() const;
    QList<UpgradeBlocker> blockers() const { return blockers_; }
    void setBlockers(QList<UpgradeBlocker> v) { assign(blockers_, std::move(v)); }
    QList<UpgradeStep> upgradePlan() const { return upgradePlan_; }
    void setUpgradePlan(QList<UpgradeStep> v) { assign(upgradePlan_, std::move(v)); }
    std::optional<QString> unknownReason() const { return unknownReason_; }
    void setUnknownReason(std::optional<QString> v) { assign(unknownReason_, std::move(v)); }
    bool batchSafe() const { return batchSafe_; }
    void setBatchSafe(bool v) { assign(batchSafe_, v); }
    QList<UpgradeBlocker> manifestUpdates() const { return manifestUpdates_; }
    void setManifestUpdates(QList<UpgradeBlocker> v) { assign(manifestUpdates_, std::move(v)); }
    std::optional<QString> dependencyKind() const { return dependencyKind_; }
    void setDependencyKind(std::optional<QString> v) { assign(dependencyKind_, std::move(v)); }
    QDateTime fetchedAt() const { return fetchedAt_; }
    void setFetchedAt(QDateTime v) { assign(fetchedAt_, std::move(v)); }

private:
    QUuid id_;
    QString repo_;
    QString packageName_;
    QString registry_;
    std::optional<QString> currentVersion_;
    QString targetVersion_;
    QString stateRaw_ = rawText(UpgradeState::unknown);
    QList<UpgradeBlocker> blockers_;
    QList<UpgradeStep> upgradePlan_;
    std::optional<QString> unknownReason_;
    bool batchSafe_ = false;
    QList<UpgradeBlocker> manifestUpdates_;
    std::optional<QString> dependencyKind_;
    QDateTime fetchedAt_;
};
