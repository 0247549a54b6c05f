#pragma once

#include <QString>

#include <optional>

// One platform of the status catalog that can be watched: its catalog id
// (lower case), the name shown, and its public status page when it has one.
struct ServiceDef {
    QString id;
    QString name;
    std::optional<QString> statusPage;

    friend bool operator==(const ServiceDef&, const ServiceDef&) = default;
};
