#pragma once

#include <QtGlobal>

class ModelContext;

// Links the objects whose synced row named a parent before it was known here
// (`Syncable::awaitedParentID`) to that parent once it is in the store, saved
// or not. Objects whose parent is still missing keep waiting. Saves nothing.
namespace AwaitedParents {

// How many objects it linked.
qsizetype link(ModelContext& context);

} // namespace AwaitedParents
