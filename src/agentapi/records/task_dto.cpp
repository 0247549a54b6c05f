/*
 * Flattens a task, its planned days, its project and its attachments into the record agents read.
 * The constructor does all the model access and uses the calendar to write days as text. toJson
 * then only decides which keys appear: optional values without content are dropped, while
 * plannedFor is written even when empty.
 */
#include "agentapi/records/task_dto.h"

#include "agentapi/records/json_list.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/uuid_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

AgentAPI::TaskDTO::TaskDTO(const ProjectTask& task, const Calendar& calendar)
    : id(uuidText(task.id()))
    , title(task.title())
    , note(task.note())
    , column(rawText(task.column()))
    , priority(rawText(task.priority()))
    , kind(rawText(task.nextKind()))
    , isUnseen(task.isUnseen())
    , branchName(task.branchName())
    , issueRef(task.issueRef())
    , repeatsEvery(task.repeatsEvery())
    , link(taskLink(task))
    , attachments(AttachmentDTO::of(task))
{
    if (task.due())
        due = dayText(*task.due(), calendar);
    QList<QDateTime> days;
    for (const PlannedDay* day : task.livePlannedDays())
        days.append(day->day());
    // Sorted as dates before they become text, so the order does not depend on how dayText writes
    // a day. Equal days are not merged.
    std::ranges::sort(days);
    for (const QDateTime& day : days)
        plannedFor.append(dayText(day, calendar));
    // A task without a project is allowed here and leaves both project members absent.
    if (const Project* owner = task.project()) {
        project = owner->name();
        projectId = uuidText(owner->id());
    }
}

QJsonObject AgentAPI::TaskDTO::toJson() const
{
    QJsonObject object{
        {u"id"_s, id},
        {u"title"_s, title},
        {u"note"_s, note},
        {u"column"_s, column},
        {u"priority"_s, priority},
        {u"kind"_s, kind},
        {u"isUnseen"_s, isUnseen},
        {u"plannedFor"_s, QJsonArray::fromStringList(plannedFor)},
        {u"link"_s, link},
    };
    insertPresent(object, u"due"_s, due);
    insertPresent(object, u"branchName"_s, branchName);
    insertPresent(object, u"issueRef"_s, issueRef);
    insertPresent(object, u"repeatsEvery"_s, repeatsEvery);
    insertPresent(object, u"project"_s, project);
    insertPresent(object, u"projectId"_s, projectId);
    // The list needs jsonList to become an array, so insertPresent cannot be used. A list that is
    // present but empty gives an empty array.
    if (attachments)
        object.insert(u"attachments"_s, jsonList(*attachments));
    return object;
}
