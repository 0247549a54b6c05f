#include "agentapi/agent_api.h"

#include "agentapi/agent_text.h"
#include "agentapi/records/named_text.h"
#include "model/category.h"
#include "model/id_lookup.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"
#include "platform/uuid_text.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The live objects whose text column equals `text` ignoring case as
// AgentText::sameIgnoringCase does, in store order, found by SQLite.
template <class T> QList<T*> fetchNamed(const QString& column, const QString& text, const ModelContext& context)
{
    return context.fetch<T>(StoreRequest{.predicate = StorePredicate::equalIgnoringCase(column, text)})
        .value_or(QList<T*>{});
}

QList<Project*> projectsNamed(const QString& name, const ModelContext& context)
{
    return fetchNamed<Project>(QStringLiteral("name"), name, context);
}

HTTPResponse ambiguousTask(const QString& title, const QList<ProjectTask*>& matches)
{
    QStringList projects;
    for (const ProjectTask* task : matches) {
        if (!projects.contains(task->project()->name()))
            projects.append(task->project()->name());
    }
    std::ranges::sort(projects);
    return HTTPResponse::error(u"More than one task is called '"_s + title + u"' (on "_s + projects.join(u", "_s) +
                                   u"). Use its id from list_tasks."_s,
                               409);
}

} // namespace

AgentAPI::Found<ProjectTask*> AgentAPI::bodyTask(const QByteArray& body, const ModelContext& context)
{
    const std::optional<QString> named = namedText(body, u"task"_s);
    if (!named)
        return std::unexpected(HTTPResponse::error(u"Expected a JSON object with a task."_s, 400));
    return findTask(named, context);
}

AgentAPI::Found<ProjectTask*> AgentAPI::findTask(const std::optional<QString>& text, const ModelContext& context)
{
    const QString wanted = text ? AgentText::trimmed(*text) : QString();
    if (wanted.isEmpty())
        return std::unexpected(HTTPResponse::error(u"A task is needed: its id from list_tasks, or its title."_s, 400));
    if (const std::optional<QUuid> id = parseUuid(wanted)) {
        ProjectTask* found = fetchWithId<ProjectTask>(*id, context);
        if (!found || !found->project())
            return std::unexpected(HTTPResponse::error(u"No task with that id."_s, 404));
        return found;
    }

    QList<ProjectTask*> matches = fetchNamed<ProjectTask>(QStringLiteral("title"), wanted, context);
    matches.removeIf([](const ProjectTask* task) { return !task->project(); });
    QList<ProjectTask*> open = matches;
    open.removeIf([](const ProjectTask* task) { return task->column() == TaskColumn::done; });
    if (open.size() == 1)
        return open.first();
    if (open.size() > 1)
        return std::unexpected(ambiguousTask(wanted, open));
    if (matches.size() == 1)
        return matches.first();
    if (matches.size() > 1)
        return std::unexpected(ambiguousTask(wanted, matches));
    return std::unexpected(HTTPResponse::error(
        u"No task called '"_s + wanted + u"'. list_tasks has a project's tasks and their ids."_s, 404));
}

Project* AgentAPI::projectByID(const QString& text, const ModelContext& context)
{
    const std::optional<QUuid> id = parseUuid(text);
    return id ? fetchProject(id, context) : nullptr;
}

Project* AgentAPI::projectByName(const QString& text, const ModelContext& context)
{
    const QString name = AgentText::trimmed(text);
    if (name.isEmpty())
        return nullptr;
    const QList<Project*> named = projectsNamed(name, context);
    return named.size() == 1 ? named.first() : nullptr;
}

AgentAPI::Found<Project*> AgentAPI::findProject(const QString& text, const ModelContext& context)
{
    const QString wanted = AgentText::trimmed(text);
    if (wanted.isEmpty())
        return std::unexpected(HTTPResponse::error(u"A project is needed: its id or its name."_s, 400));
    if (Project* project = projectByID(wanted, context))
        return project;
    if (Project* project = projectByName(wanted, context))
        return project;
    if (projectsNamed(wanted, context).size() < 2)
        return std::unexpected(
            HTTPResponse::error(u"No project matched '"_s + wanted + u"'. list_projects has them."_s, 404));
    return std::unexpected(HTTPResponse::error(
        u"More than one project is called '"_s + wanted + u"'. Use its id from list_projects."_s, 409));
}

AgentAPI::Found<AgentAPI::Target> AgentAPI::findTarget(const std::optional<QString>& project,
                                                       const std::optional<QString>& task, const ModelContext& context)
{
    if (task) {
        const Found<ProjectTask*> found = findTask(task, context);
        if (!found)
            return std::unexpected(found.error());
        return Target{(*found)->project(), *found};
    }
    if (!project || project->isEmpty())
        return std::unexpected(HTTPResponse::error(u"Give a project or a task."_s, 400));
    Project* found = projectByID(*project, context);
    if (!found)
        found = projectByName(*project, context);
    if (!found)
        return std::unexpected(
            HTTPResponse::error(u"No project matched '"_s + *project + u"'. list_projects has them."_s, 404));
    return Target{found, nullptr};
}

Category* AgentAPI::categoryByName(const QString& text, const ModelContext& context)
{
    return fetchNamed<Category>(QStringLiteral("name"), text, context).value(0);
}

AgentAPI::Found<AgentAPI::Placement> AgentAPI::placement(const std::optional<QString>& position,
                                                         const std::optional<QString>& before,
                                                         const std::optional<QList<ProjectTask*>>& day,
                                                         const ModelContext& context)
{
    if (before) {
        const Found<ProjectTask*> anchor = findTask(before, context);
        if (!anchor)
            return std::unexpected(anchor.error());
        if (day &&
            !std::ranges::any_of(*day, [&anchor](const ProjectTask* task) { return task->id() == (*anchor)->id(); }))
            return std::unexpected(HTTPResponse::error(
                AgentText::quoted((*anchor)->title()) + u" isn't on that day, so nothing can go above it."_s, 400));
        return Placement::before(**anchor);
    }
    if (!position)
        return Placement::end();
    const QString word = position->toLower();
    if (word == u"end"_s || word == u"bottom"_s)
        return Placement::end();
    if (word == u"top"_s)
        return Placement::top();
    return std::unexpected(HTTPResponse::error(u"position is top or end."_s, 400));
}
