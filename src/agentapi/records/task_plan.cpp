/*
 * Decodes the planning of a task, where even the day is optional.
 */
#include "agentapi/records/task_plan.h"

#include "agentapi/records/request_body.h"

using namespace Qt::StringLiterals;

std::optional<TaskPlan> TaskPlan::decode(const QByteArray& body)
{
    std::optional<RequestBody> read = RequestBody::parse(body);
    if (!read)
        return std::nullopt;
    const std::optional<QString> task = read->text(u"task"_s);
    TaskPlan plan{
        .task = task.value_or(QString()),
        .day = read->text(u"day"_s),
        .keepOtherDays = read->flag(u"keepOtherDays"_s),
        .position = read->text(u"position"_s),
        .before = read->text(u"before"_s),
    };
    if (!task || !read->readable())
        return std::nullopt;
    return plan;
}
