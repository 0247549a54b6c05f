#pragma once

#include "model/json_record.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One step of an upgrade plan: move a package from one version to another.
struct UpgradeStep {
    QString name;
    std::optional<QString> from;
    QString to;
    std::optional<QString> kind;

    // Keys are the field names; absent fields are left out.
    QJsonObject toJson() const;
    // As the account sends it: "name" and "to" must be text, "from" and "kind"
    // text, null or missing; none otherwise.
    static std::optional<UpgradeStep> decode(const QJsonValue& value);
    static UpgradeStep fromJson(const QJsonObject& object);

    friend bool operator==(const UpgradeStep&, const UpgradeStep&) = default;
};
