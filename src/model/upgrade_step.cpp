#include "model/upgrade_step.h"

#include "model/upgrade_json_fields.h"

using namespace Qt::StringLiterals;

QJsonObject UpgradeStep::toJson() const
{
    QJsonObject object{{"name"_L1, name}, {"to"_L1, to}};
    JsonRecordFields::insertOptional(object, "from"_L1, from);
    JsonRecordFields::insertOptional(object, "kind"_L1, kind);
    return object;
}

std::optional<UpgradeStep> UpgradeStep::decode(const QJsonValue& value)
{
    using namespace UpgradeJsonFields;
    const QJsonObject object = value.toObject();
    const auto name = requiredText(object, "name"_L1);
    const auto from = optionalText(object, "from"_L1);
    const auto to = requiredText(object, "to"_L1);
    const auto kind = optionalText(object, "kind"_L1);
    if (!value.isObject() || !name.ok || !from.ok || !to.ok || !kind.ok)
        return std::nullopt;
    return UpgradeStep{name.value, from.value, to.value, kind.value};
}

UpgradeStep UpgradeStep::fromJson(const QJsonObject& object)
{
    // The store keeps only what `toJson` wrote.
    return decode(object).value_or(UpgradeStep{});
}
