#include "cloud/held_versions.h"

#include "cloud/cloud_rows.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/syncable.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_value.h"

#include <QSet>

namespace CloudStore {
namespace {

const EntityDescription* entityOf(const QString& table)
{
    using namespace CloudRows;
    static const QHash<QString, const EntityDescription*> entities{
        {QString::fromLatin1(CategoryRow::table), &Category::entityDescription()},
        {QString::fromLatin1(ProjectRow::table), &Project::entityDescription()},
        {QString::fromLatin1(TaskRow::table), &ProjectTask::entityDescription()},
        {QString::fromLatin1(RemoteRow::table), &RemoteSource::entityDescription()},
        {QString::fromLatin1(ReviewRow::table), &ReviewRecord::entityDescription()},
        {QString::fromLatin1(PlannedDayRow::table), &PlannedDay::entityDescription()},
        {QString::fromLatin1(TimeEntryRow::table), &TimeEntry::entityDescription()},
        {QString::fromLatin1(TimeSessionRow::table), &TimeSession::entityDescription()},
        {QString::fromLatin1(TaskFileRow::table), &TaskFile::entityDescription()},
    };
    return entities.value(table);
}

// The ids of the type's objects that memory changed since the last save.
QSet<QUuid> unsavedIDs(const ModelContext& bench, const EntityDescription& entity)
{
    QSet<QUuid> ids;
    for (const QList<ModelObject*>& objects : {bench.insertedObjects(), bench.changedObjects(), bench.deletedObjects()})
        for (const ModelObject* object : objects)
            if (&object->entity() == &entity)
                if (const auto* synced = dynamic_cast<const Syncable*>(object))
                    ids.insert(synced->id());
    return ids;
}

} // namespace

HeldVersions heldVersionsIn(const ModelContext& bench)
{
    return [&bench](const QString& table, const QList<QUuid>& ids) {
        QHash<QUuid, qint64> held;
        const EntityDescription* entity = entityOf(table);
        if (!entity || ids.isEmpty())
            return held;
        QVariantList values;
        QStringList places;
        values.reserve(ids.size());
        for (const QUuid& id : ids) {
            values.append(StoreValue<QUuid>::write(id));
            places.append(QStringLiteral("?%1").arg(values.size()));
        }
        const QString sql = QStringLiteral("SELECT \"id\", \"updatedAt\" FROM %1 WHERE \"id\" IN (%2)")
                                .arg(sqlIdentifier(entity->name()), places.join(QLatin1Char(',')));
        const auto read = bench.readStored(entity->name(), sql, values, [&held](const SqliteStatement& row) {
            held.insert(StoreValue<QUuid>::readColumn(row, 0),
                        StoreValue<QDateTime>::readColumn(row, 1).toMSecsSinceEpoch());
        });
        if (!read)
            return QHash<QUuid, qint64>{};
        for (const QUuid& id : unsavedIDs(bench, *entity))
            held.remove(id);
        return held;
    };
}

} // namespace CloudStore
