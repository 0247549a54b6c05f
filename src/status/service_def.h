#pragma once

#include "status/service_source.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One outside platform the bench knows: its catalog id, the name it shows,
// its public status page and the kind of feed that page publishes.
struct ServiceDef {
    // Lower case, words joined by "-"; the key watched platforms are stored
    // and states reported under.
    QString id;
    QString name;
    // The public status page's address, for links; absent only on the
    // stand-in entry of an id the catalog does not know.
    std::optional<QString> statusPage;
    ServiceSource source;

    // The 26 platforms, in the order the services screen offers them.
    static const QList<ServiceDef>& catalog();
    // Every catalog entry by id, built once.
    static const QHash<QString, ServiceDef>& byID();
    // The catalog entry of `id`, compared exactly; else an entry named by the
    // id itself, with no status page and no feed, so a platform the catalog
    // has dropped still shows.
    static ServiceDef forID(const QString& id);

    friend bool operator==(const ServiceDef&, const ServiceDef&) = default;
};
