#pragma once

#include "platform/store/model_context.h"

#include <QHash>
#include <QUuid>

namespace CloudStore {

// Every object of one synced model type by its id; when ids repeat the first
// fetched is kept (the duplicate repair gives the others ids of their own). A
// failed fetch gives an empty map.
template <class Model> QHash<QUuid, Model*> localByID(const ModelContext& context)
{
    const QList<Model*> objects = context.fetch<Model>(StoreRequest{}).value_or(QList<Model*>{});
    QHash<QUuid, Model*> byID;
    byID.reserve(objects.size());
    for (Model* object : objects)
        if (!byID.contains(object->id()))
            byID.insert(object->id(), object);
    return byID;
}

} // namespace CloudStore
