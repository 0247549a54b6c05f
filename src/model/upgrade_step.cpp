#include "model/upgrade_step.h"

using namespace Qt::StringLiterals;

QJsonObject UpgradeStep::toJson() const
{
    QJsonObject object{{"name"_L1, name}, {"to"_L1, to}};
    JsonFields::insertOptional(object, "from"_L1, from);
    JsonFields::insertOptional(object, "kind"_L1, kind);
    return object;
}

UpgradeStep UpgradeStep::fromJson(const QJsonObject& object)
{
    return UpgradeStep{
        object.value("name"_L1).toString(),
        JsonFields::optionalText(object, "from"_L1),
        object.value("to"_L1).toString(),
        JsonFields::optionalText(object, "kind"_L1),
    };
}
