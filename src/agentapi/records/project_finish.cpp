/*
 * Decodes the finishing of a project; the closing note may be absent.
 */
#include "agentapi/records/project_finish.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<ProjectFinish> ProjectFinish::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<QString> project = read->text(u"project"_s);
    ProjectFinish finish{.project = project.value_or(QString()), .closingNote = read->text(u"closingNote"_s)};
    // A closing note of the wrong type refuses the request even when the project was read.
    if (!project || !read->readable())
        return std::nullopt;
    return finish;
}
