// The clock's reads for the screens and the agent API, and the corrections that
// rewrite or bring back an entry.

#include "time/time_keeper.h"

#include "model/id_lookup.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/stage.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

QList<TimeSession*> sessionsInOrder(const TimeEntry& entry)
{
    QList<TimeSession*> sessions = entry.liveSessions();
    std::ranges::stable_sort(sessions, {}, &TimeSession::start);
    return sessions;
}

} // namespace

QList<TimeEntry*> TimeKeeper::entries(const DateInterval& interval)
{
    QList<TimeEntry*> kept = allEntries();
    kept.removeIf([&interval](const TimeEntry* entry) { return !interval.contains(entry->startedAt()); });
    std::ranges::stable_sort(kept, std::greater{}, &TimeEntry::startedAt);
    return kept;
}

QList<Project*> TimeKeeper::clockProjects(const QList<Project*>& projects)
{
    QHash<QUuid, QDateTime> latestStart;
    for (const TimeEntry* entry : allEntries()) {
        if (!entry->project())
            continue;
        const QDateTime started = entry->startedAt();
        auto found = latestStart.find(entry->project()->id());
        if (found == latestStart.end())
            latestStart.insert(entry->project()->id(), started);
        else if (started > *found)
            *found = started;
    }
    const TimeEntry* running = runningEntry();
    const std::optional<QUuid> runningProject =
        running && running->project() ? std::optional(running->project()->id()) : std::nullopt;

    QList<Project*> offered = projects;
    offered.removeIf([](const Project* project) { return project->isDeleted() || project->stage() == Stage::done; });

    const NameOrder byName;
    std::ranges::stable_sort(offered, [&](const Project* a, const Project* b) {
        const bool aRuns = a->id() == runningProject;
        const bool bRuns = b->id() == runningProject;
        if (aRuns != bRuns)
            return aRuns;
        const auto aStart = latestStart.constFind(a->id());
        const auto bStart = latestStart.constFind(b->id());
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

void TimeKeeper::update(TimeEntry& entry, const QDateTime& start, double duration, bool running)
{
    for (TimeSession* session : entry.liveSessions())
        m_context.remove(session);
    // An endless duration has no end date to write; it counts as none.
    const double total = std::isfinite(duration) && duration > 0 ? duration : 0;
    if (total > 0)
        addRun(entry, start, start.addMSecs(std::llround(total * 1000)));
    if (running)
        addRun(entry, currentDate(), std::nullopt);
    else if (total == 0)
        addRun(entry, start, start);
    save();
    updateTicker();
}
