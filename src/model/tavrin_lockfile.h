#pragma once

#include "model/text_map.h"
#include "platform/store/model_object.h"

#include <QDateTime>

#include <optional>

// What the hosted account found for one repository and one package registry:
// the lockfile, if any, and the repository's runtime entries. The pair of
// repository and registry tells these apart; there is no id. A cache in memory,
// never synced.
class TavrinLockfile : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    TavrinLockfile(QString repo, QString registry);
    explicit TavrinLockfile(LoadingTag) {}

    // The repository key, as `RemoteSource::key` writes it.
    QString repo() const { return repo_; }
    void setRepo(QString v) { assign(repo_, std::move(v)); }
    QString registry() const { return registry_; }
    void setRegistry(QString v) { assign(registry_, std::move(v)); }
    std::optional<QString> lockfile() const { return lockfile_; }
    void setLockfile(std::optional<QString> v) { assign(lockfile_, std::move(v)); }
    TextMap runtime() const { return runtime_; }
    void setRuntime(TextMap v) { assign(runtime_, std::move(v)); }
    QDateTime fetchedAt() const { return fetchedAt_; }
    void setFetchedAt(QDateTime v) { assign(fetchedAt_, std::move(v)); }

private:
    QString repo_;
    QString registry_;
    std::optional<QString> lockfile_;
    TextMap runtime_;
    QDateTime fetchedAt_;
};
