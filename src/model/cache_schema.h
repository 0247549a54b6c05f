#pragma once

#include <QList>

class EntityDescription;

// The model types of the stack caches, which live in memory only, in schema order.
const QList<const EntityDescription*>& cacheSchema();
