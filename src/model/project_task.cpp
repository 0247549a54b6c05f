#include "model/project_task.h"

#include "model/planned_day.h"
#include "model/project.h"
#include "model/task_attachments.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"

#include <algorithm>

ProjectTask::ProjectTask(QString title, QString note, TaskColumn column, Priority priority, NextKind nextKind,
                         std::optional<QDateTime> due, QDateTime createdAt, double sortIndex)
    : title_(std::move(title)), note_(std::move(note)), columnRaw_(rawText(column)), priorityRaw_(rawText(priority)),
      nextKindRaw_(rawText(nextKind)), due_(std::move(due)), createdAt_(std::move(createdAt)), sortIndex_(sortIndex)
{}

TaskColumn ProjectTask::column() const
{
    return fromRawText<TaskColumn>(columnRaw_).value_or(TaskColumn::todo);
}

void ProjectTask::setColumn(TaskColumn column)
{
    assign(columnRaw_, rawText(column));
}

Priority ProjectTask::priority() const
{
    return fromRawText<Priority>(priorityRaw_).value_or(Priority::medium);
}

void ProjectTask::setPriority(Priority priority)
{
    assign(priorityRaw_, rawText(priority));
}

NextKind ProjectTask::nextKind() const
{
    return fromRawText<NextKind>(nextKindRaw_).value_or(NextKind::doIt);
}

void ProjectTask::setNextKind(NextKind kind)
{
    assign(nextKindRaw_, rawText(kind));
}

void ProjectTask::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &ProjectTask::project_, project, &Project::tasks_);
}

bool ProjectTask::showsMeta() const
{
    if (column() == TaskColumn::done)
        return false;
    if (priority() != Priority::medium)
        return true;
    return due_.has_value();
}

std::optional<DueDisplay> ProjectTask::dueDisplay(const QDateTime& now, const Calendar& calendar) const
{
    return ::dueDisplay(due_, now, calendar);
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
    if (!repeatsEvery_ || *repeatsEvery_ <= 0)
        return nullptr;
    const int interval = *repeatsEvery_;
    if (!project_ || project_->isDeleted())
        return nullptr;

    // Finished late (or never due) counts from today; finished early counts from the due day.
    const QDateTime base = due_.value_or(now);
    const QDateTime anchor = std::max(calendar.startOfDay(now), calendar.startOfDay(base));
    std::optional<QDateTime> nextDue = calendar.adding(Calendar::Unit::days, interval, anchor);
    if (nextDue)
        nextDue = calendar.startOfDay(*nextDue);

    auto next = ModelObject::make<ProjectTask>(title_, note_, TaskColumn::todo, priority(), nextKind(), nextDue, now,
                                               project_->nextSortIndex(TaskColumn::todo));
    next->setRepeatsEvery(interval);
    next->setBranchName(std::nullopt);
    ProjectTask* inserted = context.insert(next);
    inserted->setProject(project_);
    TaskAttachments::carry(id(), inserted->id(), context);
    setRepeatsEvery(std::nullopt);
    return inserted;
}

const EntityDescription& ProjectTask::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("ProjectTask"), [] { return ModelObject::make<ProjectTask>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(), attribute("title", &ProjectTask::title_),
         attribute("note", &ProjectTask::note_), attribute("column", &ProjectTask::columnRaw_),
         attribute("priority", &ProjectTask::priorityRaw_), attribute("nextKindRaw", &ProjectTask::nextKindRaw_),
         indexed(attribute("due", &ProjectTask::due_)), attribute("createdAt", &ProjectTask::createdAt_),
         attribute("sortIndex", &ProjectTask::sortIndex_), attribute("isUnseen", &ProjectTask::isUnseen_),
         attribute("source", &ProjectTask::source_), attribute("repeatsEvery", &ProjectTask::repeatsEvery_),
         attribute("issueRef", &ProjectTask::issueRef_), attribute("upgradeKey", &ProjectTask::upgradeKey_),
         attribute("branchName", &ProjectTask::branchName_), attribute("plannedFor", &ProjectTask::plannedFor_),
         attribute("plannedIndex", &ProjectTask::plannedIndex_)},
        {toOne("project", &ProjectTask::project_, "Project", "tasks")},
        {toMany("plannedDays", &ProjectTask::plannedDays_, "PlannedDay", "task", DeleteRule::cascade)},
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
