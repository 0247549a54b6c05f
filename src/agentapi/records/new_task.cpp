/*
 * Decodes a task creation in which only the title is required. Neither projectId nor project has
 * to be present, so a body that names no project still decodes.
 */
#include "agentapi/records/new_task.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<AgentAPI::NewTask> AgentAPI::NewTask::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<QString> title = read->text(u"title"_s);
    NewTask task{
        .projectId = read->text(u"projectId"_s),
        .project = read->text(u"project"_s),
        .title = QString(),
        .note = read->text(u"note"_s),
        .priority = read->text(u"priority"_s),
        .kind = read->text(u"kind"_s),
        .due = read->text(u"due"_s),
        .column = read->text(u"column"_s),
        .repeatsEvery = read->integer(u"repeatsEvery"_s),
    };
    if (!title || !read->readable())
        return std::nullopt;
    task.title = *title;
    return task;
}
