#pragma once

#include "model/syncable.h"
#include "platform/store/entity_description.h"

#include <QString>

// A synced type whose rows live in the account table `Entity::tableName`,
// described by `Entity::entityDescription()`: the overrides every synced type
// would otherwise spell out again.
template <typename Entity> class SyncedEntity : public Syncable {
public:
    const EntityDescription& entity() const override { return Entity::entityDescription(); }
    QString syncTableName() const override { return QString::fromLatin1(Entity::tableName); }

protected:
    using Syncable::Syncable;
};
