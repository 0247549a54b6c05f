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

    QUuid id() const { return id_; }
    void setId(QUuid v) { assign(id_, v); }
    QString name() const { return name_; }
    void setName(QString v) { assign(name_, std::move(v)); }
    // The repository key, as `RemoteSource::key` writes it.
    std::optional<QString> repo() const { return repo_; }
    void setRepo(std::optional<QString> v) { assign(repo_, std::move(v)); }
    QDateTime fetchedAt() const { return fetchedAt_; }
    void setFetchedAt(QDateTime v) { assign(fetchedAt_, std::move(v)); }
    bool isScanned() const { return isScanned_; }
    void setIsScanned(bool v) { assign(isScanned_, v); }

private:
    QUuid id_;
    QString name_;
    std::optional<QString> repo_;
    QDateTime fetchedAt_;
    bool isScanned_ = true;
};
