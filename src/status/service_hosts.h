#pragma once

#include "status/service_def.h"

#include <QHash>
#include <QString>
#include <QUrl>

class Defaults;

// Where the platforms' status pages are read from: the catalog's addresses,
// with any the settings put in their place (a mirror, or a stand-in under
// test), each a base address that may carry a path of its own. Only https
// addresses, or http ones on this machine, are taken.
class ServiceHosts {
public:
    explicit ServiceHosts(QHash<QString, QUrl> bases = {}) : m_bases(std::move(bases)) {}
    // The addresses under "serviceStatusHosts"; an entry that is not such an
    // address is left out.
    static ServiceHosts fromSettings(const Defaults& defaults);

    // The entry with its status page, and the standard page's host, moved to
    // the base address set for its id; as it is without one. A base without
    // a path keeps the page's path on the new host.
    ServiceDef apply(ServiceDef entry) const;

private:
    QHash<QString, QUrl> m_bases;
};
