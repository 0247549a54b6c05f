/*
 * Answers three questions about the stored tasks and plans, each from a value kept in memory where
 * there is one. Every getter goes through keptOr, which drops what pending changes have made
 * stale, takes over a read ahead if there is one, and reads from the store only if the part is
 * still empty. A read ahead fills the same parts from a background reader and shares nothing with
 * this object but the `claimed` flag and its result.
 */
#include "tasks/week_pool_cache.h"

#include "model/planned_day.h"
#include "model/project_task.h"
#include "platform/background_work.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

std::expected<QHash<WeekPoolCache::Group, qsizetype>, StoreError> readGroups(const ModelContext& context)
{
    QHash<WeekPoolCache::Group, qsizetype> groups;
    auto counted = context.readStored(ProjectTask::entityDescription().name(),
                                      u"SELECT \"project\", \"column\", count(*) FROM \"ProjectTask\" "
                                      u"WHERE \"project\" IS NOT NULL GROUP BY \"project\", \"column\""_s,
                                      {}, [&](const SqliteStatement& row) {
                                          groups.insert({row.columnInt64(0), row.columnText(1)}, row.columnInt64(2));
                                      });
    if (!counted)
        return std::unexpected(counted.error());
    return groups;
}

// A task without plans has no entry at all, so a lookup must tell a missing row from a day of 0.
std::expected<QHash<qint64, qint64>, StoreError> readLatestPlans(const ModelContext& context)
{
    QHash<qint64, qint64> latest;
    auto plans = context.readStored(
        PlannedDay::entityDescription().name(),
        u"SELECT \"task\", max(\"day\") FROM \"PlannedDay\" WHERE \"task\" IS NOT NULL GROUP BY \"task\""_s, {},
        [&](const SqliteStatement& row) { latest.insert(row.columnInt64(0), row.columnInt64(1)); });
    if (!plans)
        return std::unexpected(plans.error());
    return latest;
}

// A task without a due date fails the first test, as any comparison with NULL does, and comes in
// only through its plans.
std::expected<QList<WeekStoredTask>, StoreError> readPlannedOrDue(const ModelContext& context)
{
    QList<WeekStoredTask> tasks;
    // Any due date at all, asked as a bound so that the store finds those
    // tasks by its index on the date instead of reading every task.
    auto read = WeekStoredTask::read(
        context, WeekStoredTask::Texts::without, u"\"due\" >= ?2 OR rowid IN (SELECT \"task\" FROM \"PlannedDay\")"_s,
        {QVariant(std::numeric_limits<qint64>::min())}, [&](const WeekStoredTask& task) { tasks.append(task); });
    if (!read)
        return std::unexpected(read.error());
    return tasks;
}

// The error is dropped here without a log line; the part stays empty, and keptOr reads it again
// and reports a failure then.
template <class T> std::optional<T> valueOf(std::expected<T, StoreError> read)
{
    return read ? std::optional<T>(std::move(*read)) : std::nullopt;
}

} // namespace

// The types listed with each part decide both which changes drop it and which unsaved changes stop
// it from being kept, so they must cover every table its function reads.
WeekPoolCache::WeekPoolCache(ModelContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_groups{{&ProjectTask::entityDescription()}, readGroups},
      m_latestPlans{{&PlannedDay::entityDescription()}, readLatestPlans},
      m_plannedOrDue{{&ProjectTask::entityDescription(), &PlannedDay::entityDescription()}, readPlannedOrDue}
{
    connect(&m_context, &ModelContext::changed, this, [this] { forget(m_context.touchedObjects()); });
}

QHash<WeekPoolCache::Group, qsizetype> WeekPoolCache::groups()
{
    return keptOr(m_groups);
}

QHash<qint64, qint64> WeekPoolCache::latestPlans()
{
    return keptOr(m_latestPlans);
}

QList<WeekStoredTask> WeekPoolCache::plannedOrDue()
{
    return keptOr(m_plannedOrDue);
}

void WeekPoolCache::readAhead()
{
    const auto files = m_context.readerConfigurations(ProjectTask::entityDescription().name());
    // The last part is read from every type the others are.
    if (m_readAhead || !files || !m_context.readerConfigurations(PlannedDay::entityDescription().name()) ||
        waitsToSave(m_plannedOrDue))
        return;
    auto claimed = std::make_shared<std::atomic_bool>(false);
    // Tells this read from a later one. If read 1 is dropped by a change and read 2 begins, the
    // late result of read 1 finds number 2 waiting and is ignored.
    const quint64 number = ++m_readsAhead;
    QFuture<Read> future = runInBackground(
        this,
        [files = *files, claimed]() -> Read {
            // The exchange returns the old value, so whichever side sets the flag first sees false
            // and the other sees true.
            if (claimed->exchange(true))
                return {};
            auto reader = ModelContext::openReader(files);
            if (!reader)
                return {};
            return {valueOf(readGroups(**reader)), valueOf(readLatestPlans(**reader)),
                    valueOf(readPlannedOrDue(**reader))};
        },
        [this, number](Read read) {
            if (!m_readAhead || m_readAhead->number != number)
                return;
            m_readAhead.reset();
            adopt(std::move(read));
        },
        PoolPriority::userInitiated);
    m_readAhead = ReadAhead{number, std::move(claimed), std::move(future)};
}

void WeekPoolCache::takeReadAhead()
{
    if (!m_readAhead)
        return;
    // Emptied before the result is used, so that the finishing callback finds nothing waiting and
    // does not adopt the same read again.
    ReadAhead ahead = std::move(*m_readAhead);
    m_readAhead.reset();
    // Not begun: each part is read here as it is asked for.
    if (!ahead.claimed->exchange(true))
        return;
    adopt(ahead.future.result());
}

void WeekPoolCache::adopt(Read read)
{
    // With the groups still kept and both other parts dropped by a changed plan, a read ahead
    // brings all three, but only the two empty ones are filled.
    const auto keep = [](auto& part, auto& value) {
        if (value && !part.kept)
            part.kept = std::move(value);
    };
    keep(m_groups, read.groups);
    keep(m_latestPlans, read.latestPlans);
    keep(m_plannedOrDue, read.plannedOrDue);
}

template <class T> bool WeekPoolCache::waitsToSave(const Part<T>& part) const
{
    return std::ranges::any_of(part.sources,
                               [this](const EntityDescription* source) { return m_context.hasChanges(*source); });
}

template <class T> T WeekPoolCache::keptOr(Part<T>& part)
{
    // A reading in the same turn as a change comes before its announcement.
    forget(m_context.objectsToAnnounce());
    takeReadAhead();
    if (part.kept)
        return *part.kept;
    auto fresh = part.read(m_context);
    // A failure gives an empty value that is not kept, so the next call asks the store again.
    if (!fresh) {
        qCWarning(lcStore) << "could not read the week plan's pool" << fresh.error().message();
        return T();
    }
    if (!waitsToSave(part))
        part.kept = *fresh;
    return *fresh;
}

// A touched plan drops the latest plans and the planned or due tasks but leaves the group counts,
// which depend on tasks alone.
void WeekPoolCache::forget(const QSet<ModelObject*>& touched)
{
    QSet<const EntityDescription*> types;
    for (const ModelObject* object : touched)
        types.insert(&object->entity());
    const auto touches = [&types](const auto& part) {
        return std::ranges::any_of(part.sources,
                                   [&types](const EntityDescription* source) { return types.contains(source); });
    };
    const auto drop = [&touches](auto& part) {
        if (touches(part))
            part.kept.reset();
    };
    drop(m_groups);
    drop(m_latestPlans);
    drop(m_plannedOrDue);
    // The read ahead saw the store before the change; the last part is read
    // from every type the others are.
    if (m_readAhead && touches(m_plannedOrDue)) {
        // A read that has not begun will now return at once; one under way runs to its end, and
        // its callback discards the result.
        m_readAhead->claimed->store(true);
        m_readAhead.reset();
    }
}

#include "moc_week_pool_cache.cpp"
