/*
 * Decodes a project edit, leaving each change that was not sent empty.
 */
#include "agentapi/records/project_update.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<ProjectUpdate> ProjectUpdate::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<QString> project = read->text(u"project"_s);
    // Null and a missing key both give an empty optional, so a caller cannot tell them apart. A
    // body with only the project decodes too.
    ProjectUpdate update{
        .project = project.value_or(QString()),
        .name = read->text(u"name"_s),
        .detail = read->text(u"detail"_s),
        .category = read->text(u"category"_s),
        .stage = read->text(u"stage"_s),
    };
    if (!project || !read->readable())
        return std::nullopt;
    return update;
}
