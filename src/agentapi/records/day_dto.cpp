/*
 * Builds the week plan's reply for one day, where each entry flattens a task and its project into
 * text. The day's toJson calls each entry's toJson through jsonList, which keeps the list order
 * and gives an empty array for a day without tasks.
 */
#include "agentapi/records/day_dto.h"

#include "agentapi/records/json_list.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

AgentAPI::DayDTO::Entry::Entry(const ProjectTask& task)
    : taskId(uuidText(task.id()))
    , title(task.title())
    , project(task.project()->name())
    , projectId(uuidText(task.project()->id()))
    , column(rawText(task.column()))
    , branchName(task.branchName())
{}

QJsonObject AgentAPI::DayDTO::Entry::toJson() const
{
    QJsonObject object{
        {u"taskId"_s, taskId}, {u"title"_s, title},   {u"project"_s, project},
        {u"projectId"_s, projectId}, {u"column"_s, column},
    };
    insertPresent(object, u"branchName"_s, branchName);
    return object;
}

QJsonObject AgentAPI::DayDTO::toJson() const
{
    return {{u"day"_s, day}, {u"tasks"_s, jsonList(tasks)}};
}
