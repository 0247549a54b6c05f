#pragma once

#include "platform/store/model_context.h"

#include <QList>
#include <QString>
#include <QUuid>

// Lookups by id that run in SQLite, so a large table is never read whole to
// find a few rows. Unsaved inserts, edits and deletions count as the store's
// requests count them.

// The column equals one of `ids` (at least one), as a tree of alternatives
// whose depth grows with the logarithm of their number.
StorePredicate equalToAny(const QString& column, QList<QUuid> ids);

// The live object whose `id` is this one; none when no live object has it or
// the store cannot be read.
template <class T> T* fetchWithId(const QUuid& id, const ModelContext& context)
{
    const auto found =
        context.fetch<T>(StoreRequest{.predicate = StorePredicate::equal(QStringLiteral("id"), id), .limit = 1});
    return found && !found->isEmpty() ? found->first() : nullptr;
}

// The live objects whose `column` holds one of `ids`, in store order within
// each batch: one statement binds at most a few hundred ids. Fails when any
// batch cannot be read, so a partial answer is never taken for the whole.
template <class T>
std::expected<QList<T*>, StoreError> fetchWithAnyId(const QString& column, const QList<QUuid>& ids,
                                                    const ModelContext& context)
{
    constexpr qsizetype batch = 500;
    QList<T*> found;
    for (qsizetype start = 0; start < ids.size(); start += batch) {
        const auto rows = context.fetch<T>(StoreRequest{.predicate = equalToAny(column, ids.mid(start, batch))});
        if (!rows)
            return std::unexpected(rows.error());
        found += *rows;
    }
    return found;
}
