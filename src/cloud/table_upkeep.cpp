#include "cloud/table_upkeep.h"

#include "cloud/deletion_log.h"
#include "cloud/pulled_apply.h"
#include "model/category.h"
#include "model/default_categories.h"
#include "model/id_lookup.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/log.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_value.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// How many ids of a table's saved rows one slice of the search reads.
constexpr qsizetype idsPerSlice = 1000;

// The ids that may be shared, a slice at a time: repeated among the saved
// rows, or carried by an object of the type that waits to be saved. Without
// a start the saved rows' ids are walked in order through their index, so
// no one read goes through the whole of a large table.
template <class T> class IdsThatMayRepeat {
public:
    // With `saved`, the ids repeated among the saved rows were read already.
    IdsThatMayRepeat(const std::optional<QDateTime>& since, std::optional<QSet<QUuid>> saved = std::nullopt)
        : m_since(since), m_saved(std::move(saved))
    {}

    // Reads a slice more; the ids once every one is read.
    std::expected<std::optional<QSet<QUuid>>, StoreError> next(const ModelContext& context)
    {
        const QString entity = T::entityDescription().name();
        if (m_saved) {
            m_ids = std::move(*m_saved);
        } else if (m_since) {
            auto stored = context.readStored(
                entity,
                QStringLiteral("SELECT \"id\" FROM \"%1\" WHERE \"id\" IN (SELECT \"id\" FROM \"%1\" WHERE "
                               "\"updatedAt\" >= ?1) GROUP BY \"id\" HAVING count(*) > 1")
                    .arg(entity),
                {StoreValue<QDateTime>::write(*m_since)},
                [this](const SqliteStatement& row) { m_ids.insert(StoreValue<QUuid>::readColumn(row, 0)); });
            if (!stored)
                return std::unexpected(stored.error());
        } else {
            qsizetype read = 0;
            auto stored = context.readStored(
                entity,
                QStringLiteral("SELECT \"id\", count(*) FROM \"%1\"%2 GROUP BY \"id\" ORDER BY \"id\" LIMIT %3")
                    .arg(entity, m_after.isValid() ? QStringLiteral(" WHERE \"id\" > ?1") : QString())
                    .arg(idsPerSlice),
                m_after.isValid() ? QVariantList{m_after} : QVariantList{}, [&](const SqliteStatement& row) {
                    ++read;
                    m_after = row.column(0);
                    if (row.columnInt64(1) > 1)
                        m_ids.insert(StoreValue<QUuid>::readColumn(row, 0));
                });
            if (!stored)
                return std::unexpected(stored.error());
            if (read == idsPerSlice)
                return std::nullopt;
        }
        for (const QList<ModelObject*>& pending : {context.insertedObjects(), context.changedObjects()})
            for (ModelObject* object : pending)
                if (&object->entity() == &T::entityDescription())
                    m_ids.insert(static_cast<T*>(object)->id());
        return std::optional(std::move(m_ids));
    }

private:
    std::optional<QDateTime> m_since;
    std::optional<QSet<QUuid>> m_saved;
    // The last id read, as stored.
    QVariant m_after;
    QSet<QUuid> m_ids;
};

// The objects of `T` whose id is one of `ids`. A lookup by ids checks every
// unsaved object against every id, so past a few hundred ids (a first pull
// inserts the whole account) one read of the whole table costs far less.
template <class T> std::expected<QList<T*>, StoreError> objectsWithIds(const QSet<QUuid>& ids, ModelContext& context)
{
    constexpr qsizetype fewIds = 500;
    if (ids.size() <= fewIds)
        return fetchWithAnyId<T>(QStringLiteral("id"), ids.values(), context);
    auto objects = context.fetch<T>();
    if (!objects)
        return std::unexpected(objects.error());
    QList<T*> found;
    for (T* object : *objects)
        if (ids.contains(object->id()))
            found.append(object);
    return found;
}

// Gives every object of `T` but the newest among those sharing one of
// `candidates` an id of its own; how many got one.
template <class T> qsizetype reassign(ModelContext& context, const QDateTime& now, const QSet<QUuid>& candidates)
{
    if (candidates.isEmpty())
        return 0;
    const auto objects = objectsWithIds<T>(candidates, context);
    if (!objects)
        return 0;
    QHash<QUuid, QList<T*>> byId;
    for (T* object : *objects)
        byId[object->id()].append(object);
    qsizetype count = 0;
    for (QList<T*>& copies : byId) {
        if (copies.size() < 2)
            continue;
        std::ranges::stable_sort(copies, [](const T* a, const T* b) { return a->updatedAt() > b->updatedAt(); });
        for (T* copy : copies.mid(1)) {
            copy->setId(QUuid::createUuid());
            copy->setUpdatedAt(CloudStore::bumped(copy->updatedAt(), now));
            ++count;
        }
    }
    if (count > 0)
        qCWarning(lcCloud, "Gave %lld %s rows that shared an id their own", qlonglong(count), T::tableName);
    return count;
}

// One table's repair, a slice at a time: how many got a new id once it is done.
template <class T>
std::function<std::optional<qsizetype>()>
tableRepair(ModelContext& context, const QDateTime& now, const std::optional<QDateTime>& since,
            const std::optional<CloudStore::SavedRepeats>& saved = std::nullopt)
{
    const QString entity = T::entityDescription().name();
    auto search =
        std::make_shared<IdsThatMayRepeat<T>>(since, saved ? std::optional(saved->value(entity)) : std::nullopt);
    return [&context, now, search]() -> std::optional<qsizetype> {
        const auto ids = search->next(context);
        // A store that cannot be read counts none.
        if (!ids)
            return 0;
        if (!*ids)
            return std::nullopt;
        return reassign<T>(context, now, **ids);
    };
}

} // namespace

template <class T>
qsizetype CloudStore::reassignSharedIDs(ModelContext& context, const QDateTime& now,
                                        const std::optional<QDateTime>& since)
{
    const auto repair = tableRepair<T>(context, now, since);
    for (;;)
        if (const std::optional<qsizetype> count = repair())
            return *count;
}

using Since = const std::optional<QDateTime>&;
template qsizetype CloudStore::reassignSharedIDs<Category>(ModelContext&, const QDateTime&, Since);
template qsizetype CloudStore::reassignSharedIDs<Project>(ModelContext&, const QDateTime&, Since);
template qsizetype CloudStore::reassignSharedIDs<ProjectTask>(ModelContext&, const QDateTime&, Since);
template qsizetype CloudStore::reassignSharedIDs<RemoteSource>(ModelContext&, const QDateTime&, Since);
template qsizetype CloudStore::reassignSharedIDs<ReviewRecord>(ModelContext&, const QDateTime&, Since);
template qsizetype CloudStore::reassignSharedIDs<PlannedDay>(ModelContext&, const QDateTime&, Since);
template qsizetype CloudStore::reassignSharedIDs<TimeEntry>(ModelContext&, const QDateTime&, Since);
template qsizetype CloudStore::reassignSharedIDs<TimeSession>(ModelContext&, const QDateTime&, Since);

CloudStore::DuplicateRepair::DuplicateRepair(ModelContext& context, const QDateTime& now,
                                             const std::optional<QDateTime>& since,
                                             const std::optional<SavedRepeats>& saved)
    : m_tables{
          tableRepair<Category>(context, now, since, saved),     tableRepair<Project>(context, now, since, saved),
          tableRepair<ProjectTask>(context, now, since, saved),  tableRepair<RemoteSource>(context, now, since, saved),
          tableRepair<ReviewRecord>(context, now, since, saved), tableRepair<PlannedDay>(context, now, since, saved),
          tableRepair<TimeEntry>(context, now, since, saved),    tableRepair<TimeSession>(context, now, since, saved)}
{}

namespace {

template <class T>
std::expected<void, StoreError> noteRepeats(const ModelContext& reader, CloudStore::SavedRepeats& repeats)
{
    IdsThatMayRepeat<T> search(std::nullopt);
    for (;;) {
        auto ids = search.next(reader);
        if (!ids)
            return std::unexpected(ids.error());
        if (*ids) {
            repeats.insert(T::entityDescription().name(), std::move(**ids));
            return {};
        }
    }
}

} // namespace

std::expected<CloudStore::SavedRepeats, StoreError> CloudStore::repeatedSavedIDs(const ModelContext& reader)
{
    SavedRepeats repeats;
    for (const auto& note :
         {noteRepeats<Category>, noteRepeats<Project>, noteRepeats<ProjectTask>, noteRepeats<RemoteSource>,
          noteRepeats<ReviewRecord>, noteRepeats<PlannedDay>, noteRepeats<TimeEntry>, noteRepeats<TimeSession>})
        if (auto noted = note(reader, repeats); !noted)
            return std::unexpected(noted.error());
    return repeats;
}

CloudStore::More CloudStore::DuplicateRepair::next()
{
    if (m_table < m_tables.size())
        if (const std::optional<qsizetype> count = m_tables.at(m_table)()) {
            m_repaired += *count;
            ++m_table;
        }
    return m_table < m_tables.size() ? More::yes : More::no;
}

qsizetype CloudStore::repairDuplicateIDs(ModelContext& context, const QDateTime& now,
                                         const std::optional<QDateTime>& since)
{
    DuplicateRepair repair(context, now, since);
    while (repair.next() == More::yes)
        ;
    return repair.repaired();
}

void CloudStore::mergeDefaultCategoryCopies(ModelContext& context, const QUuid& account, const QDateTime& now)
{
    const QList<Category*> copies = SeedData::redundantDefaultCopies(context, account);
    if (copies.isEmpty())
        return;
    DeletionLog log(context);
    for (Category* copy : copies) {
        log.record(*copy, now);
        context.remove(copy);
    }
}
