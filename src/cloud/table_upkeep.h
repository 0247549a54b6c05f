#pragma once

#include "cloud/in_slices.h"
#include "platform/store/model_context.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

// Whole-table upkeep of the synced models, one member per model type. Neither
// saves: the caller saves after the whole run.
namespace CloudStore {

// Gives every object of `T` but the newest that shares an id with another an
// id of its own, changed at the sync's moment so it is pushed as a new row.
// Only ids that can repeat are looked at: those of objects inserted or changed
// since the last save, and those repeated among the saved rows; with `since`,
// only among saved rows changed at or after it, found through the indexes of
// change times and ids, so a round with nothing new reads no table whole.
// (Every save outside the sync stamps what it writes, and the sync repairs
// before it saves, so a copy saved since the last check carries a later time.)
// Returns how many got a new id; a store that cannot be read counts none.
template <class T>
qsizetype reassignSharedIDs(ModelContext& context, const QDateTime& now,
                            const std::optional<QDateTime>& since = std::nullopt);

// `reassignSharedIDs` over the eight synced tables, parents first; the sum.
qsizetype repairDuplicateIDs(ModelContext& context, const QDateTime& now,
                             const std::optional<QDateTime>& since = std::nullopt);

// The ids repeated among the saved rows of each synced table, by type name.
using SavedRepeats = QHash<QString, QSet<QUuid>>;

// `SavedRepeats` read whole, as every saved id is read without a start: the
// work of a reader on the pool (`ModelContext::openReader`), as every id of a
// large table read on the interface thread holds it for long.
std::expected<SavedRepeats, StoreError> repeatedSavedIDs(const ModelContext& reader);

// `repairDuplicateIDs` a slice at a time: without a start every saved id of
// a large table is read, which in one go holds the interface thread for long;
// with `saved`, read already on the pool, only the objects waiting to be
// saved are looked at besides.
// The caller saves nothing between slices: objects changed meanwhile are
// looked at as the slices find them.
class DuplicateRepair {
public:
    DuplicateRepair(ModelContext& context, const QDateTime& now, const std::optional<QDateTime>& since,
                    const std::optional<SavedRepeats>& saved = std::nullopt);
    // Looks through the next slice; whether more is left.
    More next();
    // How many got a new id so far.
    qsizetype repaired() const { return m_repaired; }

private:
    // Each table's repair: a slice a call, how many once it is done.
    QList<std::function<std::optional<qsizetype>()>> m_tables;
    qsizetype m_table = 0;
    qsizetype m_repaired = 0;
};

// Deletes the copies of default categories that earlier versions made on
// every computer and nobody changed or used (keeping the one with the id the
// default takes in `account`), logging each deletion at `now` for the push
// (the sync's own saves run no stamp).
void mergeDefaultCategoryCopies(ModelContext& context, const QUuid& account, const QDateTime& now);

// Deletes every object of `T`, with what its delete rules take along. A table
// that cannot be read is left as it is.
template <class T> void emptyTable(ModelContext& context)
{
    const auto objects = context.fetch<T>();
    if (!objects)
        return;
    for (T* object : *objects)
        context.remove(object);
}

} // namespace CloudStore
