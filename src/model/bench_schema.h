#pragma once

#include <QList>

class EntityDescription;

// The model types of the bench's store on disk, in schema order.
const QList<const EntityDescription*>& benchSchema();
