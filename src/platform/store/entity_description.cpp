#include "platform/store/entity_description.h"

const ToOneDescription* EntityDescription::toOne(const QString& name) const
{
    for (const auto& r : toOnes_)
        if (r.name == name)
            return &r;
    return nullptr;
}

const InverseDescription* EntityDescription::inverse(const QString& name) const
{
    for (const auto& r : inverses_)
        if (r.name == name)
            return &r;
    return nullptr;
}
