#include "model/project_lookup.h"

#include "model/category.h"
#include "model/project.h"
#include "platform/store/model_context.h"

namespace {

template <class T> T* firstWithId(const std::optional<QUuid>& id, const ModelContext& context)
{
    if (!id)
        return nullptr;
    const auto found = context.fetch<T>([&id](const T& object) { return object.id() == *id; });
    return found && !found->isEmpty() ? found->first() : nullptr;
}

} // namespace

Project* fetchProject(const std::optional<QUuid>& id, const ModelContext& context)
{
    return firstWithId<Project>(id, context);
}

Category* fetchCategory(const std::optional<QUuid>& id, const ModelContext& context)
{
    return firstWithId<Category>(id, context);
}
