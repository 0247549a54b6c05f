#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

class ModelContext;
class Syncable;

// Links the objects whose synced row named a parent before it was known here
// (`Syncable::awaitedParentID`) to that parent once it is in the store, saved
// or not. Objects whose parent is still missing keep waiting. Saves nothing.
namespace AwaitedParents {

// How many objects it linked.
qsizetype link(ModelContext& context);

// The objects still waiting for a parent whose deletion takes them along
// (tasks, remotes and reviews for a project, planned days for a task,
// sessions for a time entry), by the awaited id.
QHash<QUuid, QList<Syncable*>> dependents(ModelContext& context);

// The objects still waiting for a parent whose deletion leaves them without
// one (projects for a category, time entries for a project), by the awaited id.
QHash<QUuid, QList<Syncable*>> survivors(ModelContext& context);

} // namespace AwaitedParents
