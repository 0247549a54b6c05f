/*
 * Decodes a task move, checking types but not whether the members fit together.
 */
#include "agentapi/records/task_move.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<TaskMove> TaskMove::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<QString> task = read->text(u"task"_s);
    // Position and before may both be present; decode passes on both without choosing.
    TaskMove move{
        .task = task.value_or(QString()),
        .column = read->text(u"column"_s),
        .project = read->text(u"project"_s),
        .position = read->text(u"position"_s),
        .before = read->text(u"before"_s),
    };
    if (!task || !read->readable())
        return std::nullopt;
    return move;
}
