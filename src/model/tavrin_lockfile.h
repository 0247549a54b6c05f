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
    QString repo() const { return m_repo; }
    void setRepo(QString v) { assign(m_repo, std::move(v)); }
    QString registry() const { return m_registry; }
    void setRegistry(QString v) { assign(m_registry, std::move(v)); }
    std::optional<QString> lockfile() const { return m_lockfile; }
    void setLockfile(std::optional<QString> v) { assign(m_lockfile, std::move(v)); }
    TextMap runtime() const { return m_runtime; }
    void setRuntime(TextMap v) { assign(m_runtime, std::move(v)); }
    QDateTime fetchedAt() const { return m_fetchedAt; }
    void setFetchedAt(QDateTime v) { assign(m_fetchedAt, std::move(v)); }

private:
    QString m_repo;
    QString m_registry;
    std::optional<QString> m_lockfile;
    TextMap m_runtime;
    QDateTime m_fetchedAt;
};
