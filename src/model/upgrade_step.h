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
    static UpgradeStep fromJson(const QJsonObject& object);

    friend bool operator==(const UpgradeStep&, const UpgradeStep&) = default;
};
