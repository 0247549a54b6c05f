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

    QUuid id() const { return m_id; }
    void setId(QUuid v) { assign(m_id, v); }
    QString serviceID() const { return m_serviceID; }
    void setServiceID(QString v) { assign(m_serviceID, std::move(v)); }
    qint64 sortOrder() const { return m_sortOrder; }
    void setSortOrder(qint64 v) { assign(m_sortOrder, v); }
    // Names of the account projects the platform is attached to.
    QStringList projects() const { return m_projects; }
    void setProjects(QStringList v) { assign(m_projects, std::move(v)); }
    // The health level the last alert went out for: "ok", "minor", "major",
    // "critical" or "unknown"; absent when none went out.
    std::optional<QString> lastAlertedIndicator() const { return m_lastAlertedIndicator; }
    void setLastAlertedIndicator(std::optional<QString> v) { assign(m_lastAlertedIndicator, std::move(v)); }
    QDateTime fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(QDateTime v) { assign(m_fetchedAt, std::move(v)); }

private:
    QUuid m_id;
    QString m_serviceID;
    qint64 m_sortOrder = 0;
    QStringList m_projects;
    std::optional<QString> m_lastAlertedIndicator;
    QDateTime m_fetchedAt;
};
