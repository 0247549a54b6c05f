#include "model/project_lookup.h"

#include "model/category.h"
#include "model/id_lookup.h"
#include "model/project.h"

Project* fetchProject(const std::optional<QUuid>& id, const ModelContext& context)
{
    return id ? fetchWithId<Project>(*id, context) : nullptr;
}

Category* fetchCategory(const std::optional<QUuid>& id, const ModelContext& context)
{
    return id ? fetchWithId<Category>(*id, context) : nullptr;
}
