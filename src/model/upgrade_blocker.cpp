#include "model/upgrade_blocker.h"

using namespace Qt::StringLiterals;

QJsonObject UpgradeBlocker::toJson() const
{
    QJsonObject object{{"name"_L1, name}};
    JsonFields::insertOptional(object, "installedVersion"_L1, installedVersion);
    JsonFields::insertOptional(object, "constraint"_L1, constraint);
    JsonFields::insertOptional(object, "kind"_L1, kind);
    JsonFields::insertOptional(object, "direction"_L1, direction);
    return object;
}

UpgradeBlocker UpgradeBlocker::fromJson(const QJsonObject& object)
{
    return UpgradeBlocker{
        object.value("name"_L1).toString(),
        JsonFields::optionalText(object, "installedVersion"_L1),
        JsonFields::optionalText(object, "constraint"_L1),
        JsonFields::optionalText(object, "kind"_L1),
        JsonFields::optionalText(object, "direction"_L1),
    };
}
