/*
 * Lists the categories as records in the order of their sort index; a failed fetch gives an empty
 * list, not an error.
 */
#include "agentapi/agent_api.h"

#include "agentapi/records/category_dto.h"
#include "model/category.h"
#include "platform/store/model_context.h"

#include <algorithm>

QList<AgentAPI::CategoryDTO> AgentAPI::listCategories() const
{
    QList<Category*> categories = context->fetch<Category>().value_or(QList<Category*>{});
    // Categories with equal indexes keep the order the fetch gave.
    std::ranges::stable_sort(categories, {}, &Category::sortIndex);
    QList<CategoryDTO> records;
    for (const Category* category : categories)
        records.append(CategoryDTO(*category));
    return records;
}
