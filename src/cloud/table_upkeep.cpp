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

// The ids that may be shared: repeated among the saved rows, or carried by an
// object of the type that waits to be saved.
template <class T>
std::expected<QSet<QUuid>, StoreError> idsThatMayRepeat(const ModelContext& context,
                                                        const std::optional<QDateTime>& since)
{
    const QString entity = T::entityDescription().name();
    const QString changed =
        since ? QStringLiteral(" WHERE \"id\" IN (SELECT \"id\" FROM \"%1\" WHERE \"updatedAt\" >= ?1)").arg(entity)
              : QString();
    const QVariantList values = since ? QVariantList{StoreValue<QDateTime>::write(*since)} : QVariantList{};
    QSet<QUuid> ids;
    auto stored = context.readStored(
        entity, QStringLiteral("SELECT \"id\" FROM \"%1\"%2 GROUP BY \"id\" HAVING count(*) > 1").arg(entity, changed),
        values, [&ids](const SqliteStatement& row) { ids.insert(StoreValue<QUuid>::readColumn(row, 0)); });
    if (!stored)
        return std::unexpected(stored.error());
    for (const QList<ModelObject*>& pending : {context.insertedObjects(), context.changedObjects()})
        for (ModelObject* object : pending)
            if (&object->entity() == &T::entityDescription())
                ids.insert(static_cast<T*>(object)->id());
    return ids;
}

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

} // namespace

template <class T>
qsizetype CloudStore::reassignSharedIDs(ModelContext& context, const QDateTime& now,
                                        const std::optional<QDateTime>& since)
{
    const auto candidates = idsThatMayRepeat<T>(context, since);
    if (!candidates || candidates->isEmpty())
        return 0;
    const auto objects = objectsWithIds<T>(*candidates, context);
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
            copy->setUpdatedAt(bumped(copy->updatedAt(), now));
            ++count;
        }
    }
    if (count > 0)
        qCWarning(lcCloud, "Gave %lld %s rows that shared an id their own", qlonglong(count), T::tableName);
    return count;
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

qsizetype CloudStore::repairDuplicateIDs(ModelContext& context, const QDateTime& now,
                                         const std::optional<QDateTime>& since)
{
    return reassignSharedIDs<Category>(context, now, since) + reassignSharedIDs<Project>(context, now, since) +
           reassignSharedIDs<ProjectTask>(context, now, since) + reassignSharedIDs<RemoteSource>(context, now, since) +
           reassignSharedIDs<ReviewRecord>(context, now, since) + reassignSharedIDs<PlannedDay>(context, now, since) +
           reassignSharedIDs<TimeEntry>(context, now, since) + reassignSharedIDs<TimeSession>(context, now, since);
}

void CloudStore::mergeDefaultCategoryCopies(ModelContext& context, const QDateTime& now)
{
    const QList<Category*> copies = SeedData::redundantDefaultCopies(context);
    if (copies.isEmpty())
        return;
    DeletionLog log(context);
    for (Category* copy : copies) {
        log.record(*copy, now);
        context.remove(copy);
    }
}
