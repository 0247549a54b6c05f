/*
 * Copies the category's id, name and GitHub flag into plain members at construction, so toJson
 * works without the model object.
 */
#include "agentapi/records/category_dto.h"

#include "model/category.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

AgentAPI::CategoryDTO::CategoryDTO(const Category& category)
    : id(uuidText(category.id())), name(category.name()), linksToGitHub(category.linksToGitHub())
{}

QJsonObject AgentAPI::CategoryDTO::toJson() const
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"linksToGitHub"_s, linksToGitHub}};
}
