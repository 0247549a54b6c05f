#pragma once

#include "model/json_record.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What stands in the way of upgrading a package: another package, the version of
// it that is installed, the constraint it puts on the upgrade, and which way it
// pulls. Manifest updates use the same shape.
struct UpgradeBlocker {
    QString name;
    std::optional<QString> installedVersion;
    std::optional<QString> constraint;
    std::optional<QString> kind;
    std::optional<QString> direction;

    // Keys are the field names; absent fields are left out.
    QJsonObject toJson() const;
    static UpgradeBlocker fromJson(const QJsonObject& object);

    friend bool operator==(const UpgradeBlocker&, const UpgradeBlocker&) = default;
};
