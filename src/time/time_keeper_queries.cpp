// The clock's reads for the screens and the agent API, and the corrections that
// rewrite or bring back an entry.

#include "time/time_keeper.h"

#include "model/distant_past.h"
#include "model/id_lookup.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/stage.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QList<TimeSession*> sessionsInOrder(const TimeEntry& entry)
{
    QList<TimeSession*> sessions = entry.liveSessions();
    std::ranges::stable_sort(sessions, {}, &TimeSession::start);
    return sessions;
}

// The stored project row of a saved entry or of a saved run's entry, as the
// store holds it before any unsaved edit; none when it has none.
std::optional<qint64> storedProjectRow(const ModelContext& context, const ModelObject& object)
{
    const bool isEntry = &object.entity() == &TimeEntry::entityDescription();
    const QString sql = isEntry ? u"SELECT \"project\" FROM \"TimeEntry\" WHERE rowid = ?1"_s
                                : u"SELECT e.\"project\" FROM \"TimeSession\" s JOIN \"TimeEntry\" e "
                                  u"ON e.rowid = s.\"entry\" WHERE s.rowid = ?1"_s;
    std::optional<qint64> row;
    (void)context.readStored(object.entity().name(), sql, {QVariant(object.persistentId())},
                             [&row](const SqliteStatement& found) {
                                 if (!found.columnIsNull(0))
                                     row = found.columnInt64(0);
                             });
    return row;
}

// The entries and runs with unsaved edits (inserted, changed or deleted).
QList<const ModelObject*> pendingTime(const ModelContext& context)
{
    QList<const ModelObject*> found;
    for (const QList<ModelObject*>& pending :
         {context.insertedObjects(), context.changedObjects(), context.deletedObjects()})
        for (const ModelObject* object : pending)
            if (&object->entity() == &TimeEntry::entityDescription() ||
                &object->entity() == &TimeSession::entityDescription())
                found.append(object);
    return found;
}

// The projects (by row) whose entries or runs have unsaved edits, on either
// side of the edit: their latest start is worked out from memory.
QSet<qint64> unsettledProjects(const ModelContext& context)
{
    QSet<qint64> rows;
    for (const ModelObject* object : pendingTime(context)) {
        const TimeEntry* entry = &object->entity() == &TimeEntry::entityDescription()
                                     ? static_cast<const TimeEntry*>(object)
                                     : static_cast<const TimeSession*>(object)->entry();
        if (entry && entry->project())
            rows.insert(entry->project()->persistentId());
        if (const std::optional<qint64> stored = storedProjectRow(context, *object))
            rows.insert(*stored);
    }
    return rows;
}

// The rows of the saved entries with a saved run that starts from ?1 up to,
// not including, ?2: found through the index on the runs' starts. Whether that
// run is the entry's first is left to memory, which reads every run of these
// entries anyway; asking SQLite for it cost a look at each entry's other runs.
const QString entriesRunningIn = u"SELECT \"entry\" FROM \"TimeSession\" WHERE \"start\" >= ?1 AND \"start\" < ?2"_s;
// The rows of the saved entries without a saved run.
const QString entriesWithoutRuns = u"SELECT e.rowid FROM \"TimeEntry\" e WHERE NOT EXISTS "
                                   u"(SELECT 1 FROM \"TimeSession\" t WHERE t.\"entry\" = e.rowid)"_s;

// The entries whose start unsaved edits may have moved: those edited and
// those of edited runs. An entry that a run was taken from counts as edited.
QList<TimeEntry*> unsettledEntries(const ModelContext& context)
{
    QList<TimeEntry*> found;
    for (const ModelObject* object : pendingTime(context)) {
        const TimeEntry* entry = &object->entity() == &TimeEntry::entityDescription()
                                     ? static_cast<const TimeEntry*>(object)
                                     : static_cast<const TimeSession*>(object)->entry();
        if (entry)
            found.append(const_cast<TimeEntry*>(entry));
    }
    return found;
}

// Each saved entry's start (its earliest run, the distant past without one),
// as SQL over the entry table named "e".
const QString storedEntryStarts =
    u"\"TimeEntry\" e LEFT JOIN (SELECT \"entry\", min(\"start\") AS first FROM \"TimeSession\" "
    u"GROUP BY \"entry\") f ON f.\"entry\" = e.rowid"_s;

// The latest start of each offered project's entries, by project row: SQLite
// sums up the saved entries and runs, so none of them is made into an object,
// and memory answers for the projects that unsaved edits concern.
QHash<qint64, QDateTime> latestStarts(const ModelContext& context, const QList<Project*>& projects)
{
    QHash<qint64, QDateTime> latest;
    const QSet<qint64> unsettled = unsettledProjects(context);
    (void)context.readStored(TimeEntry::entityDescription().name(),
                             u"SELECT e.\"project\", max(coalesce(f.first, ?1)) FROM "_s + storedEntryStarts +
                                 u" WHERE e.\"project\" IS NOT NULL GROUP BY e.\"project\""_s,
                             {StoreValue<QDateTime>::write(distantPast())}, [&](const SqliteStatement& row) {
                                 if (!unsettled.contains(row.columnInt64(0)))
                                     latest.insert(row.columnInt64(0), StoreValue<QDateTime>::readColumn(row, 1));
                             });
    for (const Project* project : projects) {
        if (!unsettled.contains(project->persistentId()) && project->persistentId() != 0)
            continue;
        latest.remove(project->persistentId());
        for (const TimeEntry* entry : project->liveTimeEntries()) {
            const QDateTime started = entry->startedAt();
            auto found = latest.find(project->persistentId());
            if (found == latest.end())
                latest.insert(project->persistentId(), started);
            else if (started > *found)
                *found = started;
        }
    }
    return latest;
}

} // namespace

TimeEntry* TimeKeeper::currentEntry()
{
    if (TimeEntry* running = runningEntry())
        return running;
    if (!pendingTime(m_context).isEmpty()) {
        // Memory knows better than the store; ties go to the first in store order.
        TimeEntry* latest = nullptr;
        for (TimeEntry* entry : allEntries())
            if (!latest || entry->startedAt() > latest->startedAt())
                latest = entry;
        return latest;
    }
    // Runs are read latest start first until one is the first run of its
    // entry; among entries that began at the same moment the first stored wins.
    const QString firstRuns =
        u"FROM \"TimeSession\" s JOIN \"TimeEntry\" e ON e.rowid = s.\"entry\" WHERE NOT EXISTS "
        u"(SELECT 1 FROM \"TimeSession\" t WHERE t.\"entry\" = s.\"entry\" AND t.\"start\" < s.\"start\")"_s;
    std::optional<qint64> latestStart;
    (void)m_context.readStored(TimeSession::entityDescription().name(),
                               u"SELECT s.\"start\" "_s + firstRuns + u" ORDER BY s.\"start\" DESC LIMIT 1"_s, {},
                               [&latestStart](const SqliteStatement& row) { latestStart = row.columnInt64(0); });
    // Without any run every entry began in the distant past: the first stored.
    const QString latestFirst =
        latestStart ? u"SELECT e.\"id\" "_s + firstRuns + u" AND s.\"start\" = ?1 ORDER BY e.rowid LIMIT 1"_s
                    : u"SELECT \"id\" FROM \"TimeEntry\" ORDER BY rowid LIMIT 1"_s;
    std::optional<QUuid> latest;
    (void)m_context.readStored(
        TimeEntry::entityDescription().name(), latestFirst,
        latestStart ? QVariantList{QVariant(*latestStart)} : QVariantList{},
        [&latest](const SqliteStatement& row) { latest = StoreValue<QUuid>::readColumn(row, 0); });
    return latest ? fetchWithId<TimeEntry>(*latest, m_context) : nullptr;
}

QList<TimeEntry*> TimeKeeper::entries(const DateInterval& interval)
{
    // SQLite names the saved entries with a saved run inside the interval (and
    // those without runs, which start in the distant past); the entries that
    // unsaved edits concern join them, and memory judges them all.
    QList<TimeEntry*> candidates =
        m_context
            .fetchStoredRows<TimeEntry>(
                interval.contains(distantPast()) ? entriesRunningIn + u" UNION "_s + entriesWithoutRuns
                                                 : entriesRunningIn,
                {StoreValue<QDateTime>::write(interval.start), StoreValue<QDateTime>::write(interval.end)})
            .value_or(QList<TimeEntry*>{});
    // The store's rows are distinct; only the unsettled entries can repeat them.
    const QList<TimeEntry*> unsettled = unsettledEntries(m_context);
    if (!unsettled.isEmpty()) {
        QSet<TimeEntry*> joining(unsettled.begin(), unsettled.end());
        candidates.removeIf([&joining](TimeEntry* entry) { return joining.contains(entry); });
        for (TimeEntry* entry : unsettled)
            if (joining.remove(entry))
                candidates.append(entry);
    }
    // Their runs in a few statements rather than one per entry: every start
    // below reads them.
    (void)m_context.loadRelationships(QList<ModelObject*>(candidates.begin(), candidates.end()), u"sessions"_s);

    struct Placed {
        qint64 started; // milliseconds, which compare faster than dates
        TimeEntry* entry;
    };
    const qint64 from = interval.start.toMSecsSinceEpoch();
    const qint64 to = interval.end.toMSecsSinceEpoch();
    QList<Placed> kept;
    kept.reserve(candidates.size());
    for (TimeEntry* entry : std::as_const(candidates)) {
        if (entry->isDeleted())
            continue;
        if (const qint64 started = entry->startedAt().toMSecsSinceEpoch(); from <= started && started < to)
            kept.append({started, entry});
    }
    // Latest start first; entries that began together in store order.
    std::ranges::sort(kept, [](const Placed& a, const Placed& b) {
        if (a.started != b.started)
            return a.started > b.started;
        return a.entry->persistentId() < b.entry->persistentId();
    });
    QList<TimeEntry*> out;
    out.reserve(kept.size());
    for (const Placed& placed : std::as_const(kept))
        out.append(placed.entry);
    return out;
}

QList<Project*> TimeKeeper::projectsWithEntries(const QList<Project*>& projects)
{
    // SQLite answers for the saved entries with one look into the index on
    // their project per project, where listing the distinct projects of the
    // entries would walk the whole index; memory answers for the projects that
    // unsaved edits concern.
    QSet<qint64> logged;
    const QSet<qint64> unsettled = unsettledProjects(m_context);
    (void)m_context.readStored(TimeEntry::entityDescription().name(),
                               u"SELECT p.rowid FROM \"Project\" p WHERE EXISTS "
                               u"(SELECT 1 FROM \"TimeEntry\" e WHERE e.\"project\" = p.rowid)"_s,
                               {},
                               [&](const SqliteStatement& row) {
                                   if (!unsettled.contains(row.columnInt64(0)))
                                       logged.insert(row.columnInt64(0));
                               });
    QList<Project*> found;
    for (Project* project : projects)
        if (unsettled.contains(project->persistentId()) ? !project->liveTimeEntries().isEmpty()
                                                        : logged.contains(project->persistentId()))
            found.append(project);
    return found;
}

QList<Project*> TimeKeeper::clockProjects(const QList<Project*>& projects)
{
    const TimeEntry* running = runningEntry();
    const std::optional<QUuid> runningProject =
        running && running->project() ? std::optional(running->project()->id()) : std::nullopt;

    QList<Project*> offered = projects;
    offered.removeIf([](const Project* project) { return project->isDeleted() || project->stage() == Stage::done; });
    const QHash<qint64, QDateTime> latestStart = latestStarts(m_context, offered);

    const NameOrder byName;
    std::ranges::stable_sort(offered, [&](const Project* a, const Project* b) {
        const bool aRuns = a->id() == runningProject;
        const bool bRuns = b->id() == runningProject;
        if (aRuns != bRuns)
            return aRuns;
        const auto aStart = latestStart.constFind(a->persistentId());
        const auto bStart = latestStart.constFind(b->persistentId());
        const bool aHas = aStart != latestStart.constEnd();
        const bool bHas = bStart != latestStart.constEnd();
        if (aHas && bHas)
            return *aStart > *bStart;
        if (aHas != bHas)
            return aHas;
        return byName(a->name(), b->name());
    });
    return offered;
}

TimeKeeper::EntrySnapshot TimeKeeper::snapshot(const TimeEntry& entry) const
{
    EntrySnapshot snapshot{
        .id = entry.id(),
        .projectID = entry.project() ? std::optional(entry.project()->id()) : std::nullopt,
        .projectName = entry.projectName(),
        .note = entry.note(),
        .taskID = entry.taskID(),
        .createdAt = entry.createdAt(),
        .runs = {},
    };
    for (const TimeSession* session : sessionsInOrder(entry))
        snapshot.runs.append({session->start(), session->end()});
    return snapshot;
}

TimeEntry* TimeKeeper::restore(const EntrySnapshot& snapshot)
{
    TimeEntry* entry = fetchWithId<TimeEntry>(snapshot.id, m_context);
    if (!entry)
        entry = m_context.insert(ModelObject::make<TimeEntry>(nullptr, snapshot.note, currentDate()));
    for (TimeSession* session : entry->liveSessions())
        m_context.remove(session);

    entry->assign(fetchProject(snapshot.projectID, m_context));
    if (!entry->project())
        entry->setProjectName(snapshot.projectName);
    entry->setNote(snapshot.note);
    entry->setTaskID(snapshot.taskID);
    entry->setCreatedAt(snapshot.createdAt);

    const TimeSession* running = runningSession();
    const bool otherRuns = running && running->entry() != entry;
    for (const EntrySnapshot::Run& run : snapshot.runs)
        addRun(*entry, run.start, run.end ? run.end : otherRuns ? std::optional(currentDate()) : std::nullopt);
    save();
    updateTicker();
    return entry;
}

void TimeKeeper::update(TimeEntry& entry, const QDateTime& start, double duration, Running running)
{
    for (TimeSession* session : entry.liveSessions())
        m_context.remove(session);
    // An endless duration has no end date to write; it counts as none.
    const double total = std::isfinite(duration) && duration > 0 ? duration : 0;
    if (total > 0)
        addRun(entry, start, start.addMSecs(std::llround(total * 1000)));
    if (running == Running::yes)
        addRun(entry, currentDate(), std::nullopt);
    else if (total == 0)
        addRun(entry, start, start);
    save();
    updateTicker();
}
