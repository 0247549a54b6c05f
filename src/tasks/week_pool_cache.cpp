#include "tasks/week_pool_cache.h"

#include "model/planned_day.h"
#include "model/project_task.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

WeekPoolCache::WeekPoolCache(ModelContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_groups{{&ProjectTask::entityDescription()}},
      m_latestPlans{{&PlannedDay::entityDescription()}}, m_plannedOrDue{{&ProjectTask::entityDescription(),
                                                                         &PlannedDay::entityDescription()}}
{
    connect(&m_context, &ModelContext::changed, this, [this] { forget(m_context.touchedObjects()); });
}

QHash<WeekPoolCache::Group, qsizetype> WeekPoolCache::groups()
{
    return keptOr<QHash<Group, qsizetype>>(m_groups, [this]() -> std::expected<QHash<Group, qsizetype>, StoreError> {
        QHash<Group, qsizetype> groups;
        auto counted =
            m_context.readStored(ProjectTask::entityDescription().name(),
                                 u"SELECT \"project\", \"column\", count(*) FROM \"ProjectTask\" "
                                 u"WHERE \"project\" IS NOT NULL GROUP BY \"project\", \"column\""_s,
                                 {}, [&](const SqliteStatement& row) {
                                     groups.insert({row.columnInt64(0), row.columnText(1)}, row.columnInt64(2));
                                 });
        if (!counted)
            return std::unexpected(counted.error());
        return groups;
    });
}

QHash<qint64, qint64> WeekPoolCache::latestPlans()
{
    return keptOr<QHash<qint64, qint64>>(m_latestPlans, [this]() -> std::expected<QHash<qint64, qint64>, StoreError> {
        QHash<qint64, qint64> latest;
        auto plans = m_context.readStored(
            PlannedDay::entityDescription().name(),
            u"SELECT \"task\", max(\"day\") FROM \"PlannedDay\" WHERE \"task\" IS NOT NULL GROUP BY \"task\""_s, {},
            [&](const SqliteStatement& row) { latest.insert(row.columnInt64(0), row.columnInt64(1)); });
        if (!plans)
            return std::unexpected(plans.error());
        return latest;
    });
}

QList<WeekStoredTask> WeekPoolCache::plannedOrDue()
{
    return keptOr<QList<WeekStoredTask>>(m_plannedOrDue, [this]() -> std::expected<QList<WeekStoredTask>, StoreError> {
        QList<WeekStoredTask> tasks;
        // Any due date at all, asked as a bound so that the store finds those
        // tasks by its index on the date instead of reading every task.
        auto read = WeekStoredTask::read(m_context, WeekStoredTask::Texts::without,
                                         u"\"due\" >= ?2 OR rowid IN (SELECT \"task\" FROM \"PlannedDay\")"_s,
                                         {QVariant(std::numeric_limits<qint64>::min())},
                                         [&](const WeekStoredTask& task) { tasks.append(task); });
        if (!read)
            return std::unexpected(read.error());
        return tasks;
    });
}

template <class T> T WeekPoolCache::keptOr(Part<T>& part, const std::function<std::expected<T, StoreError>()>& read)
{
    // A reading in the same turn as a change comes before its announcement.
    forget(m_context.objectsToAnnounce());
    if (part.kept)
        return *part.kept;
    auto fresh = read();
    if (!fresh) {
        qCWarning(lcStore) << "could not read the week plan's pool" << fresh.error().message();
        return T();
    }
    if (std::ranges::none_of(part.sources,
                             [this](const EntityDescription* source) { return m_context.hasChanges(*source); }))
        part.kept = *fresh;
    return *fresh;
}

void WeekPoolCache::forget(const QSet<ModelObject*>& touched)
{
    QSet<const EntityDescription*> types;
    for (const ModelObject* object : touched)
        types.insert(&object->entity());
    const auto drop = [&types](auto& part) {
        if (std::ranges::any_of(part.sources,
                                [&types](const EntityDescription* source) { return types.contains(source); }))
            part.kept.reset();
    };
    drop(m_groups);
    drop(m_latestPlans);
    drop(m_plannedOrDue);
}
