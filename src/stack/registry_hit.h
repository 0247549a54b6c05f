#pragma once

#include <QString>

// One answer of a registry search: the package's name (a WordPress plugin's
// slug), the registry searched and a one-line description, empty when the
// registry gave none.
struct RegistryHit {
    QString name;
    QString registry;
    QString summary;

    QString id() const { return registry + u':' + name; }

    friend bool operator==(const RegistryHit&, const RegistryHit&) = default;
};
