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

    // The one line people and agents read, for the upgrade of `packageName`:
    // "Needs node >=18.17; this project declares >=16." for an engine,
    // "Needs x ^19; 0.73.0 is installed." for a requirement of the upgraded
    // package, and "react-dom@18.2.0 requires react ^18.2.0" otherwise.
    QString sentence(const QString& packageName) const;

    // Keys are the field names; absent fields are left out.
    QJsonObject toJson() const;
    // As the account sends it: "name" must be text, the other keys text, null or
    // missing; none otherwise.
    static std::optional<UpgradeBlocker> decode(const QJsonValue& value);
    static UpgradeBlocker fromJson(const QJsonObject& object);

    friend bool operator==(const UpgradeBlocker&, const UpgradeBlocker&) = default;
};
