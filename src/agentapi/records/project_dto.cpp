/*
 * Builds an agent's view of a project from the model, the package rollups and a calendar. The
 * constructor looks up the project's rollup first, because both the next line and the package
 * counts come from it. toJson leaves out the optional values that were not found.
 */
#include "agentapi/records/project_dto.h"

#include "agentapi/records/json_list.h"
#include "model/category.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

AgentAPI::ProjectDTO::ProjectDTO(const Project& project, const QHash<QString, ProjectRollup>& rollups,
                                 const Calendar& calendar)
    : id(uuidText(project.id()))
    , name(project.name())
    , stage(rawText(project.stage()))
    , tasksDone(project.doneTaskCount())
    , tasksTotal(int(project.liveTasks().size()))
    , isComplete(project.isFinished())
    , detail(project.detail())
    , closingNote(project.closingNote())
    , link(projectLink(project))
{
    if (const Category* owner = project.category())
        category = owner->name();
    const std::optional<ProjectRollup> rollup = ProjectRollup::forProject(rollups, project);
    // One line feeds two members: a step fills nextAction, and the text of any kind can serve as
    // the status.
    const QueueLine line = project.nextAction(rollup);
    if (line.kind == QueueLine::Kind::step)
        nextAction = line.text;
    // A finished project without a completion date falls back to the line's text.
    status = project.isFinished() && project.completedAt() ? project.statusLine(calendar) : line.text;
    if (const RemoteSource* remote = project.remote(); remote && !remote->isDeleted())
        repo = remote->key();
    // Without a rollup both counts stay absent, which differs from a count of 0. With 1 major, 2
    // minor and 4 patch updates, packagesBehind is 7.
    if (rollup) {
        packagesBehind = rollup->major + rollup->minor + rollup->patch;
        packagesReady = rollup->ready;
    }
}

QJsonObject AgentAPI::ProjectDTO::toJson() const
{
    QJsonObject object{
        {u"id"_s, id},
        {u"name"_s, name},
        {u"stage"_s, stage},
        {u"nextAction"_s, nextAction},
        {u"status"_s, status},
        {u"tasksDone"_s, tasksDone},
        {u"tasksTotal"_s, tasksTotal},
        {u"isComplete"_s, isComplete},
        {u"detail"_s, detail},
        {u"closingNote"_s, closingNote},
        {u"link"_s, link},
    };
    insertPresent(object, u"category"_s, category);
    insertPresent(object, u"repo"_s, repo);
    insertPresent(object, u"packagesBehind"_s, packagesBehind);
    insertPresent(object, u"packagesReady"_s, packagesReady);
    return object;
}
