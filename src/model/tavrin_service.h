#pragma once

#include "platform/store/model_object.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <optional>

// One outside platform the user watches, as the hosted account last listed it.
// A cache in memory, never synced.
class TavrinService : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    TavrinService(QUuid id, QString serviceID);
    explicit TavrinService(LoadingTag) {}

    QUuid id() const { return id_; }
    void setId(QUuid v) { assign(id_, v); }
    QString serviceID() const { return serviceID_; }
    void setServiceID(QString v) { assign(serviceID_, std::move(v)); }
    qint64 sortOrder() const { return sortOrder_; }
    void setSortOrder(qint64 v) { assign(sortOrder_, v); }
    // Names of the account projects the platform is attached to.
    QStringList projects() const { return projects_; }
    void setProjects(QStringList v) { assign(projects_, std::move(v)); }
    // The health level the last alert went out for: "ok", "minor", "major",
    // "critical" or "unknown"; absent when none went out.
    std::optional<QString> lastAlertedIndicator() const { return lastAlertedIndicator_; }
    void setLastAlertedIndicator(std::optional<QString> v) { assign(lastAlertedIndicator_, std::move(v)); }
    QDateTime fetchedAt() const { return fetchedAt_; }
    void setFetchedAt(QDateTime v) { assign(fetchedAt_, std::move(v)); }

private:
    QUuid id_;
    QString serviceID_;
    qint64 sortOrder_ = 0;
    QStringList projects_;
    std::optional<QString> lastAlertedIndicator_;
    QDateTime fetchedAt_;
};
