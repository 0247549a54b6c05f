#include "model/project_task.h"

#include "model/planned_day.h"
#include "model/project.h"
#include "model/task_attachments.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"

#include <algorithm>

ProjectTask::ProjectTask(QString title, QString note, TaskColumn column, Priority priority, NextKind nextKind,
                         std::optional<QDateTime> due, QDateTime createdAt, double sortIndex)
    : m_title(std::move(title)), m_note(std::move(note)), m_columnRaw(rawText(column)), m_priorityRaw(rawText(priority)),
      m_nextKindRaw(rawText(nextKind)), m_due(std::move(due)), m_createdAt(std::move(createdAt)), m_sortIndex(sortIndex)
{}

TaskColumn ProjectTask::column() const
{
    return fromRawText<TaskColumn>(m_columnRaw).value_or(TaskColumn::todo);
}

void ProjectTask::setColumn(TaskColumn column)
{
    assign(m_columnRaw, rawText(column));
}

Priority ProjectTask::priority() const
{
    return fromRawText<Priority>(m_priorityRaw).value_or(Priority::medium);
}

void ProjectTask::setPriority(Priority priority)
{
    assign(m_priorityRaw, rawText(priority));
}

NextKind ProjectTask::nextKind() const
{
    return fromRawText<NextKind>(m_nextKindRaw).value_or(NextKind::doIt);
}

void ProjectTask::setNextKind(NextKind kind)
{
    assign(m_nextKindRaw, rawText(kind));
}

void ProjectTask::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &ProjectTask::m_project, project, &Project::m_tasks);
}

bool ProjectTask::showsMeta() const
{
    if (column() == TaskColumn::done)
        return false;
    if (priority() != Priority::medium)
        return true;
    return m_due.has_value();
}

std::optional<DueDisplay> ProjectTask::dueDisplay(const QDateTime& now, const Calendar& calendar) const
{
    return ::dueDisplay(m_due, now, calendar);
}

QList<PlannedDay*> ProjectTask::livePlannedDays() const
{
    return live(plannedDays());
}

QList<QDateTime> ProjectTask::plannedDaysByDate() const
{
    QList<QDateTime> days;
    for (const PlannedDay* day : livePlannedDays())
        days.append(day->day());
    std::sort(days.begin(), days.end());
    return days;
}

PlannedDay* ProjectTask::plannedDay(const QDateTime& date, const Calendar& calendar) const
{
    for (PlannedDay* day : livePlannedDays())
        if (calendar.isSameDay(day->day(), date))
            return day;
    return nullptr;
}

bool ProjectTask::isLeftOver(const QDateTime& date) const
{
    if (column() == TaskColumn::done)
        return false;
    const QList<PlannedDay*> days = livePlannedDays();
    if (days.isEmpty())
        return false;
    return std::ranges::all_of(days, [&date](const PlannedDay* day) { return day->day() < date; });
}

ProjectTask* ProjectTask::spawnNextRepeat(ModelContext& context, const QDateTime& now, const Calendar& calendar)
{
    if (column() != TaskColumn::done)
        return nullptr;
    if (!m_repeatsEvery || *m_repeatsEvery <= 0)
        return nullptr;
    const int interval = *m_repeatsEvery;
    if (!m_project || m_project->isDeleted())
        return nullptr;

    // Finished late (or never due) counts from today; finished early counts from the due day.
    const QDateTime base = m_due.value_or(now);
    const QDateTime anchor = std::max(calendar.startOfDay(now), calendar.startOfDay(base));
    std::optional<QDateTime> nextDue = calendar.adding(Calendar::Unit::days, interval, anchor);
    if (nextDue)
        nextDue = calendar.startOfDay(*nextDue);

    auto next = ModelObject::make<ProjectTask>(m_title, m_note, TaskColumn::todo, priority(), nextKind(), nextDue, now,
                                               m_project->nextSortIndex(TaskColumn::todo));
    next->setRepeatsEvery(interval);
    next->setBranchName(std::nullopt);
    ProjectTask* inserted = context.insert(next);
    inserted->setProject(m_project);
    TaskAttachments::carry(id(), inserted->id(), context);
    setRepeatsEvery(std::nullopt);
    return inserted;
}

const EntityDescription& ProjectTask::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("ProjectTask"), [] { return ModelObject::make<ProjectTask>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(), attribute("title", &ProjectTask::m_title),
         attribute("note", &ProjectTask::m_note), attribute("column", &ProjectTask::m_columnRaw),
         attribute("priority", &ProjectTask::m_priorityRaw), attribute("nextKindRaw", &ProjectTask::m_nextKindRaw),
         indexed(attribute("due", &ProjectTask::m_due)), attribute("createdAt", &ProjectTask::m_createdAt),
         attribute("sortIndex", &ProjectTask::m_sortIndex), attribute("isUnseen", &ProjectTask::m_isUnseen),
         attribute("source", &ProjectTask::m_source), attribute("repeatsEvery", &ProjectTask::m_repeatsEvery),
         attribute("issueRef", &ProjectTask::m_issueRef), attribute("upgradeKey", &ProjectTask::m_upgradeKey),
         attribute("branchName", &ProjectTask::m_branchName), attribute("plannedFor", &ProjectTask::m_plannedFor),
         attribute("plannedIndex", &ProjectTask::m_plannedIndex)},
        {toOne("project", &ProjectTask::m_project, "Project", "tasks")},
        {toMany("plannedDays", &ProjectTask::m_plannedDays, "PlannedDay", "task", DeleteRule::cascade)},
        // The week plan counts every project's open tasks by column, and reads
        // those due within the week, without reading the tasks' rows.
        {{QStringLiteral("project"), QStringLiteral("column")}});
    return description;
}

const QSet<QString>& ProjectTask::localColumns() const
{
    // Where the week plan puts the task is planned days' business, kept here only.
    static const QSet<QString> local{QStringLiteral("plannedFor"), QStringLiteral("plannedIndex")};
    return local;
}
