#include "model/project_task_leads.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/task_column.h"
#include "model/unsettled_projects.h"
#include "platform/log.h"
#include "platform/store/model_context.h"

#include <QSet>

#include <optional>

namespace {

using namespace Qt::StringLiterals;

// "[4,9,17]", the projects' rows as one list for `json_each`: one bound
// value, however many projects are shown.
QString projectRowsJson(const QList<qint64>& rows)
{
    QStringList numbers;
    for (qint64 row : rows)
        numbers.append(QString::number(row));
    return u"["_s + numbers.join(u',') + u"]"_s;
}

// The rows of the first task of each column, doing and to do, of each
// project in ?1, and of their open tasks with a due date. A first task is
// found project by project, where SQLite keeps only the least row as it
// reads the column's rows instead of ordering them all.
std::expected<QString, StoreError> leadRowsSql(QVariantList& values)
{
    values.append(rawText(TaskColumn::doing));
    values.append(rawText(TaskColumn::todo));
    values.append(rawText(TaskColumn::done));
    auto order = StoreRequest{.sort = Project::boardOrder()}.sql(ProjectTask::entityDescription(), values);
    if (!order)
        return order;
    const auto first = [&order](const QString& column) {
        return u"SELECT (SELECT rowid FROM \"ProjectTask\" WHERE \"project\" = shown.value AND \"column\" = "_s + column +
               *order + u" LIMIT 1) FROM json_each(?1) AS shown"_s;
    };
    return first(u"?2"_s) + u" UNION "_s + first(u"?3"_s) +
           u" UNION SELECT rowid FROM \"ProjectTask\" WHERE \"project\" IN (SELECT value FROM json_each(?1)) "_s
           u"AND \"column\" <> ?4 AND \"due\" IS NOT NULL"_s;
}

std::expected<QList<ProjectTask*>, StoreError> storedLeads(const ModelContext& context, const QList<qint64>& rows)
{
    QVariantList values{projectRowsJson(rows)};
    auto sql = leadRowsSql(values);
    if (!sql)
        return std::unexpected(sql.error());
    return context.fetchStoredRows<ProjectTask>(*sql, values);
}

ProjectTaskLeads walkedLeads(const Project& project)
{
    return {project.firstInColumn(TaskColumn::doing), project.firstInColumn(TaskColumn::todo),
            project.openDueTasks()};
}

// Places one task read for its project: first of its column while none
// before it in board order was read, and among the open tasks with a due.
void placeLead(ProjectTaskLeads& leads, ProjectTask& task)
{
    static const StoreRequest board{.sort = Project::boardOrder()};
    const auto lead = [&](ProjectTask*& first) {
        if (!first || board.precedes(task, *first))
            first = &task;
    };
    const TaskColumn column = task.column();
    if (column == TaskColumn::doing)
        lead(leads.firstDoing);
    else if (column == TaskColumn::todo)
        lead(leads.firstTodo);
    if (column != TaskColumn::done && task.due())
        leads.openDue.append(&task);
}

} // namespace

QHash<const Project*, ProjectTaskLeads> ProjectTaskLeads::of(const ModelContext& context,
                                                             const QList<Project*>& projects)
{
    QHash<const Project*, ProjectTaskLeads> leads;
    leads.reserve(projects.size());
    std::optional<QSet<qint64>> unsettled;
    if (auto read = unsettledProjects(context))
        unsettled = std::move(*read);
    else
        qCWarning(lcStore) << "could not read which projects have unsaved tasks" << read.error().message();
    QHash<qint64, const Project*> stored;
    for (const Project* project : projects) {
        const qint64 row = project->persistentId();
        if (!unsettled || row == 0 || unsettled->contains(row))
            leads.insert(project, walkedLeads(*project));
        else
            stored.insert(row, project);
    }
    if (stored.isEmpty())
        return leads;
    auto read = storedLeads(context, stored.keys());
    if (!read) {
        qCWarning(lcStore) << "could not read the projects' leading tasks" << read.error().message();
        for (const Project* project : std::as_const(stored))
            leads.insert(project, walkedLeads(*project));
        return leads;
    }
    for (const Project* project : std::as_const(stored))
        leads.insert(project, {});
    for (ProjectTask* task : std::as_const(*read))
        if (const Project* project = task->project(); project && stored.contains(project->persistentId()))
            placeLead(leads[project], *task);
    return leads;
}
