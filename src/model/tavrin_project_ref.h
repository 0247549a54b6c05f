#pragma once

#include "platform/store/model_object.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// One project of the hosted account, with the key of its repository and whether
// the account scans that repository. A cache in memory, never synced.
class TavrinProjectRef : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    TavrinProjectRef(QUuid id, QString name, std::optional<QString> repo);
    explicit TavrinProjectRef(LoadingTag) {}

    QUuid id() const { return m_id; }
    void setId(QUuid v) { assign(m_id, v); }
    QString name() const { return m_name; }
    void setName(QString v) { assign(m_name, std::move(v)); }
    // The repository key, as `RemoteSource::key` writes it.
    std::optional<QString> repo() const { return m_repo; }
    void setRepo(std::optional<QString> v) { assign(m_repo, std::move(v)); }
    QDateTime fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(QDateTime v) { assign(m_fetchedAt, std::move(v)); }
    bool isScanned() const { return m_isScanned; }
    void setIsScanned(bool v) { assign(m_isScanned, v); }

private:
    QUuid m_id;
    QString m_name;
    std::optional<QString> m_repo;
    QDateTime m_fetchedAt;
    bool m_isScanned = true;
};
