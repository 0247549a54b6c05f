/*
 * Decodes a project creation, with the name as its one required member.
 */
#include "agentapi/records/new_project.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<AgentAPI::NewProject> AgentAPI::NewProject::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<QString> name = read->text(u"name"_s);
    // Filled by position: category, stage and detail share a type, so a swapped order would still
    // compile.
    NewProject project{QString(), read->text(u"category"_s), read->text(u"stage"_s), read->text(u"detail"_s)};
    if (!name || !read->readable())
        return std::nullopt;
    project.name = *name;
    return project;
}
