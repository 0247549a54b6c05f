#pragma once

#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_predicate.h"
#include "platform/store/store_request.h"
#include "platform/store/store_value.h"

#include <QSet>

namespace CloudStore {

// The objects of `T` whose `column` is at or after `lowest`, found through the
// column's index and corrected for unsaved edits as a fetch is, in no set
// order. A plain fetch keeps stored order, and for a one-sided range SQLite
// then walks the whole table in that order rather than the index, which on a
// large bench costs milliseconds a table for a range that holds nothing.
template <class T, class V>
std::expected<QList<T*>, StoreError> fetchFrom(const ModelContext& context, const QString& column, const V& lowest)
{
    const EntityDescription& entity = T::entityDescription();
    const auto stored = context.fetchStoredRows<T>(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 >= ?1").arg(sqlIdentifier(entity.name()), sqlIdentifier(column)),
        {StoreValue<V>::write(lowest)});
    if (!stored)
        return stored;
    const QList<ModelObject*> inserted = context.insertedObjects();
    const QList<ModelObject*> changed = context.changedObjects();
    const QList<ModelObject*> deleted = context.deletedObjects();
    QSet<const ModelObject*> pending;
    for (const QList<ModelObject*>* objects : {&inserted, &changed, &deleted})
        for (const ModelObject* object : *objects)
            if (&object->entity() == &entity)
                pending.insert(object);
    QList<T*> found;
    for (T* object : *stored)
        if (!pending.contains(object))
            found.append(object);
    const StorePredicate atOrAfter =
        StorePredicate::compare(column, StorePredicate::Comparison::greaterOrEqual, lowest);
    for (const QList<ModelObject*>* objects : {&inserted, &changed})
        for (ModelObject* object : *objects)
            if (&object->entity() == &entity && !object->isDeleted() && atOrAfter.matches(*object))
                found.append(static_cast<T*>(object));
    return found;
}

} // namespace CloudStore
