#include "model/upgrade_blocker.h"

#include "model/upgrade_json_fields.h"

using namespace Qt::StringLiterals;

QString UpgradeBlocker::sentence(const QString& packageName) const
{
    const QString range = constraint && !constraint->isEmpty() ? u" "_s + *constraint : QString();
    const bool hasInstalled = installedVersion && !installedVersion->isEmpty();
    if (kind == u"engine"_s)
        return u"Needs "_s + name + range +
               (hasInstalled ? u"; this project declares "_s + *installedVersion + u"."_s : u"."_s);
    if (direction == u"outbound"_s)
        return u"Needs "_s + name + range + (hasInstalled ? u"; "_s + *installedVersion + u" is installed."_s : u"."_s);
    return name + (hasInstalled ? u"@"_s + *installedVersion : QString()) + u" requires "_s + packageName + range;
}

QJsonObject UpgradeBlocker::toJson() const
{
    QJsonObject object{{"name"_L1, name}};
    JsonRecordFields::insertOptional(object, "installedVersion"_L1, installedVersion);
    JsonRecordFields::insertOptional(object, "constraint"_L1, constraint);
    JsonRecordFields::insertOptional(object, "kind"_L1, kind);
    JsonRecordFields::insertOptional(object, "direction"_L1, direction);
    return object;
}

std::optional<UpgradeBlocker> UpgradeBlocker::decode(const QJsonValue& value)
{
    using namespace UpgradeJsonFields;
    const QJsonObject object = value.toObject();
    const auto name = requiredText(object, "name"_L1);
    const auto installed = optionalText(object, "installedVersion"_L1);
    const auto constraint = optionalText(object, "constraint"_L1);
    const auto kind = optionalText(object, "kind"_L1);
    const auto direction = optionalText(object, "direction"_L1);
    if (!value.isObject() || !name.ok || !installed.ok || !constraint.ok || !kind.ok || !direction.ok)
        return std::nullopt;
    return UpgradeBlocker{name.value, installed.value, constraint.value, kind.value, direction.value};
}

UpgradeBlocker UpgradeBlocker::fromJson(const QJsonObject& object)
{
    // The store keeps only what `toJson` wrote.
    return decode(object).value_or(UpgradeBlocker{});
}
