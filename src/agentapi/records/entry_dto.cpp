/*
 * Flattens a time entry, its project and its linked task into one record. Minutes are worked out
 * once, for the moment passed as now, so a later toJson does not advance a running entry.
 */
#include "agentapi/records/entry_dto.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

EntryDTO::EntryDTO(const TimeEntry& entry, const QDateTime& now)
    : id(uuidText(entry.id())), project(entry.projectTitle()), startedAt(entry.startedAt()),
      minutes(std::llround(entry.seconds(now) / 60)), running(entry.isRunning()), note(entry.note())
{
    // A deleted project loses its id here, while the title taken from the entry is still reported.
    if (const Project* owner = entry.project(); owner && !owner->isDeleted())
        projectId = uuidText(owner->id());
    if (const ProjectTask* linked = entry.linkedTask())
        task = linked->title();
    // Read from the entry itself, not from the linked task, so it does not depend on linkedTask
    // finding one.
    if (entry.taskID())
        taskId = uuidText(*entry.taskID());
}

QJsonObject EntryDTO::toJson() const
{
    QJsonObject object{
        {u"id"_s, id},           {u"project"_s, project}, {u"startedAt"_s, isoSeconds(startedAt)},
        {u"minutes"_s, minutes}, {u"running"_s, running}, {u"note"_s, note},
    };
    if (projectId)
        object.insert(u"projectId"_s, *projectId);
    if (task)
        object.insert(u"task"_s, *task);
    if (taskId)
        object.insert(u"taskId"_s, *taskId);
    return object;
}
