/*
 * Finds the objects whose awaited parent id is still set, one indexed range query per child type,
 * and either links them or groups them. Linking gathers the awaited ids of one child type, fetches
 * those parents in a single query and calls the child's own setter. Grouping fills one map keyed
 * by awaited id.
 */
#include "cloud/awaited_parents.h"

#include "cloud/fetch_from.h"
#include "model/category.h"
#include "model/id_lookup.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "model/time_session.h"

#include <QHash>

namespace {

// The children that name a parent not known here: every id is at or after
// the lowest one, and SQLite walks an index for a range, never for "not null".
template <class Child> QList<Child*> waitingOf(const ModelContext& context)
{
    // The null id is the lowest bound, so the range covers each id that is set. A query that fails
    // reads as nobody waiting.
    return CloudStore::fetchFrom<Child>(context, QStringLiteral("awaitedParentID"), QUuid()).value_or(QList<Child*>{});
}

// Appends, so calls for several child types build up one list per parent id.
template <class Child> void addWaiting(const ModelContext& context, QHash<QUuid, QList<Syncable*>>& byParent)
{
    for (Child* child : waitingOf<Child>(context))
        byParent[child->awaitedParentID().value_or(QUuid())].append(child);
}

// The setter passed in fixes both types: &Project::setCategory makes Child a Project and Parent a
// Category.
template <class Child, class Parent> qsizetype linkWaitingChildren(ModelContext& context, void (Child::*link)(Parent*))
{
    const QList<Child*> waiting = waitingOf<Child>(context);
    if (waiting.isEmpty())
        return 0;
    QList<QUuid> ids;
    for (const Child* child : waiting)
        ids.append(child->awaitedParentID().value_or(QUuid()));
    // A failed fetch counts as nothing linked.
    const auto parents = fetchWithAnyId<Parent>(QStringLiteral("id"), ids, context);
    if (!parents)
        return 0;
    QHash<QUuid, Parent*> byId;
    for (Parent* parent : *parents)
        byId.insert(parent->id(), parent);
    qsizetype linked = 0;
    for (Child* child : waiting) {
        // A parent not among those fetched comes back as null, so its child is passed over and not
        // counted.
        if (Parent* parent = byId.value(child->awaitedParentID().value_or(QUuid()))) {
            (child->*link)(parent);
            ++linked;
        }
    }
    return linked;
}

} // namespace

qsizetype AwaitedParents::link(ModelContext& context)
{
    return linkWaitingChildren(context, &Project::setCategory) +
           linkWaitingChildren(context, &ProjectTask::setProject) +
           linkWaitingChildren(context, &RemoteSource::setProject) +
           linkWaitingChildren(context, &ReviewRecord::setProject) +
           linkWaitingChildren(context, &PlannedDay::setTask) + linkWaitingChildren(context, &TimeEntry::setProject) +
           linkWaitingChildren(context, &TimeSession::setEntry);
}

// Two tasks and one review waiting for the same project give one key with three entries.
QHash<QUuid, QList<Syncable*>> AwaitedParents::dependents(ModelContext& context)
{
    QHash<QUuid, QList<Syncable*>> byParent;
    addWaiting<ProjectTask>(context, byParent);
    addWaiting<RemoteSource>(context, byParent);
    addWaiting<ReviewRecord>(context, byParent);
    addWaiting<PlannedDay>(context, byParent);
    addWaiting<TimeSession>(context, byParent);
    return byParent;
}

QHash<QUuid, QList<Syncable*>> AwaitedParents::survivors(ModelContext& context)
{
    QHash<QUuid, QList<Syncable*>> byParent;
    addWaiting<Project>(context, byParent);
    addWaiting<TimeEntry>(context, byParent);
    return byParent;
}
