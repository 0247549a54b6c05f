#include "tasks/week_plan.h"

#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/log.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "tasks/week_pool.h"
#include "tasks/week_pool_cache.h"
#include "tasks/week_stored_task.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

enum class Plan { some, none };

// Tasks with a plan come first (in the pool those are the left-over ones),
// then by how near their column is to being worked on.
int poolRank(TaskColumn column, Plan plan)
{
    if (plan == Plan::some)
        return 0;
    switch (column) {
    case TaskColumn::doing:
        return 1;
    case TaskColumn::backlog:
    case TaskColumn::todo:
        return 2;
    case TaskColumn::review:
        return 3;
    case TaskColumn::done:
        return 4;
    }
    return 4;
}

// The projects' names in the file manager's order. The few projects are put in
// order once, so thousands of tasks compare their projects' places as numbers.
class ProjectOrder {
public:
    // `named` may name a project many times, as its tasks do.
    explicit ProjectOrder(const QList<const Project*>& named)
    {
        QList<const Project*> projects;
        for (const Project* project : named)
            if (!m_rank.contains(project)) {
                m_rank.insert(project, 0);
                projects.append(project);
            }
        const auto name = [](const Project* project) { return project ? project->name() : QString(); };
        std::ranges::stable_sort(projects,
                                 [&](const Project* a, const Project* b) { return m_order(name(a), name(b)); });
        int rank = 0;
        for (qsizetype i = 0; i < projects.size(); ++i) {
            // Names the order cannot tell apart share a rank.
            if (i > 0 && m_order(name(projects[i - 1]), name(projects[i])))
                ++rank;
            m_rank[projects[i]] = rank;
        }
    }

    // The place of the project among the projects.
    int rank(const Project* project) const { return m_rank.value(project); }
    bool titleBefore(const ProjectTask& a, const ProjectTask& b) const { return m_order(a.title(), b.title()); }

private:
    NameOrder m_order;
    QHash<const Project*, int> m_rank;
};

QString trimmedNeedle(const QString& search)
{
    qsizetype from = 0, to = search.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(search[from]))
        ++from;
    while (to > from && blank(search[to - 1]))
        --to;
    return search.mid(from, to - from).toLower();
}

// A task's column from its stored text, as ProjectTask::column reads it,
// without making a string of each row's text.
TaskColumn columnOf(QByteArrayView stored)
{
    static const QList<std::pair<QByteArray, TaskColumn>> columns = [] {
        QList<std::pair<QByteArray, TaskColumn>> out;
        for (const TaskColumn column : allCases<TaskColumn>())
            out.append({rawText(column).toUtf8(), column});
        return out;
    }();
    for (const auto& [text, column] : columns)
        if (stored == text)
            return column;
    return TaskColumn::todo;
}

void warnUnread(const std::expected<void, StoreError>& read)
{
    if (!read)
        qCWarning(lcStore) << "could not read the week plan's pool" << read.error().message();
}

} // namespace

// A task as the pool's rule reads it: from its stored row, or from the object
// in memory when that knows better.
struct WeekPlan::Candidate {
    qint64 row = 0;
    // The task when it is judged in memory; none for a stored row.
    ProjectTask* task = nullptr;
    TaskColumn column = TaskColumn::todo;
    const Project* project = nullptr;
    std::optional<qint64> due;
    // Milliseconds of its latest live plan; none when it has no plan.
    std::optional<qint64> latestPlan;
    // Only for the search.
    QString title;
    QString note;
};

WeekPlan::WeekPlan(const ModelContext& context, WeekPoolCache& stored, const QDateTime& anchor, const QDateTime& now,
                   const QString& search, const Calendar& calendar)
    : m_calendar(calendar), m_week(anchor, calendar), m_isCurrentWeek(m_week == Week(now, calendar)), m_search(search),
      m_days(7)
{
    // The start of the next week; the far future where the calendar gives no day.
    m_weekEnd = m_calendar.adding(Calendar::Unit::days, 1, m_week.days().constLast())
                    .value_or(QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC));
    readDays(context);
    readPool(context, stored);
}

void WeekPlan::readDays(const ModelContext& context)
{
    const QList<QDateTime>& days = m_week.days();
    // Only the week's plans: from the first day's start to the next week's.
    const StoreRequest within{
        .predicate = StorePredicate::compare(u"day"_s, StorePredicate::Comparison::greaterOrEqual, days.constFirst()) &&
                     StorePredicate::less(u"day"_s, m_weekEnd)};
    QList<QList<std::pair<double, ProjectTask*>>> keyed(7);
    QList<const Project*> projects;
    for (PlannedDay* plan : context.fetch<PlannedDay>(within).value_or(QList<PlannedDay*>{})) {
        ProjectTask* task = plan->task();
        if (!task || task->isDeleted())
            continue;
        // A plan's day is the start of its day, so it falls on the last day
        // whose start it is not before.
        const qsizetype index = (std::ranges::upper_bound(days, plan->day()) - days.begin()) - 1;
        keyed[index].append({plan->index(), task});
        projects.append(task->project());
    }
    const ProjectOrder byName(projects);
    for (qsizetype i = 0; i < 7; ++i) {
        std::ranges::stable_sort(keyed[i], [&byName](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first < b.first;
            const int rankA = byName.rank(a.second->project()), rankB = byName.rank(b.second->project());
            if (rankA != rankB)
                return rankA < rankB;
            return byName.titleBefore(*a.second, *b.second);
        });
        for (const auto& [key, task] : keyed[i])
            m_days[i].append(task);
    }
}

void WeekPlan::readPool(const ModelContext& context, WeekPoolCache& stored)
{
    const QString needle = trimmedNeedle(m_search);
    const qint64 weekStart = m_week.start().toMSecsSinceEpoch();
    const qint64 weekEnd = m_weekEnd.toMSecsSinceEpoch();
    constexpr qint64 notDue = std::numeric_limits<qint64>::max();

    // Every live project by row, so stored tasks read their project's stage
    // and name as memory has them, and in name order: the order of a pool's
    // projects is their order among all of them.
    const QList<Project*> live = context.fetch<Project>(StoreRequest{}).value_or(QList<Project*>{});
    QHash<qint64, const Project*> projects;
    for (const Project* project : live)
        projects.insert(project->persistentId(), project);
    const ProjectOrder byName({live.cbegin(), live.cend()});
    const auto takes = [](const Project* project) {
        return project && !project->isDeleted() && project->stage() != Stage::done;
    };

    std::vector<WeekPool::Entry> entries, shown;
    QHash<qint64, ProjectTask*> inMemory;
    enum class Into { pool, shown, both };
    const auto consider = [&](const Candidate& candidate, Into into) {
        if (candidate.column == TaskColumn::done || !takes(candidate.project))
            return;
        // A task whose every plan lies before this week waits in the current
        // week's pool again; other weeks show only tasks never planned.
        const bool planned = candidate.latestPlan.has_value();
        if (planned && !(m_isCurrentWeek && *candidate.latestPlan < weekStart))
            return;
        const WeekPool::Entry entry{.row = candidate.row,
                                    .dueInWeek = candidate.due && *candidate.due < weekEnd ? *candidate.due : notDue,
                                    .rank = poolRank(candidate.column, planned ? Plan::some : Plan::none),
                                    .projectRank = byName.rank(candidate.project)};
        if (into != Into::shown) {
            if (planned)
                ++m_left;
            entries.push_back(entry);
        }
        if (candidate.task)
            inMemory.insert(candidate.row, candidate.task);
        if (into != Into::pool && !needle.isEmpty() &&
            (candidate.title.toLower().contains(needle) || candidate.note.toLower().contains(needle) ||
             candidate.project->name().toLower().contains(needle)))
            shown.push_back(entry);
    };

    // Tasks whose stored rows may not tell the truth: those with unsaved
    // changes and those whose plans have some. They are judged in memory.
    QSet<qint64> unsettled;
    for (const QList<ModelObject*>& pending :
         {context.insertedObjects(), context.changedObjects(), context.deletedObjects()})
        for (ModelObject* object : pending) {
            ProjectTask* task = nullptr;
            if (&object->entity() == &ProjectTask::entityDescription())
                task = static_cast<ProjectTask*>(object);
            else if (&object->entity() == &PlannedDay::entityDescription())
                task = static_cast<PlannedDay*>(object)->task();
            if (!task || unsettled.contains(task->persistentId()))
                continue;
            unsettled.insert(task->persistentId());
            if (task->isDeleted())
                continue;
            Candidate candidate{.row = task->persistentId(),
                                .task = task,
                                .column = task->column(),
                                .project = task->project(),
                                .title = task->title(),
                                .note = task->note()};
            if (const std::optional<QDateTime> due = task->due())
                candidate.due = due->toMSecsSinceEpoch();
            for (const PlannedDay* plan : task->livePlannedDays())
                candidate.latestPlan = std::max(candidate.latestPlan.value_or(std::numeric_limits<qint64>::min()),
                                                plan->day().toMSecsSinceEpoch());
            consider(candidate, Into::both);
        }

    // The rest of the pool comes as groups, each project's stored tasks of
    // one column, counted by the store. The tasks that are judged one by one,
    // those planned, due within the week or with unsaved changes, count in no
    // group.
    QHash<WeekPoolCache::Group, qsizetype> groups = stored.groups();
    const QHash<qint64, qint64> latest = stored.latestPlans();
    const auto candidateOf = [&](const WeekStoredTask& task) {
        const auto found = latest.constFind(task.row);
        return Candidate{.row = task.row,
                         .column = columnOf(task.column.toUtf8()),
                         .project = projects.value(task.project),
                         .due = task.due,
                         .latestPlan = found == latest.cend() ? std::nullopt : std::optional(*found),
                         .title = task.title,
                         .note = task.note};
    };
    // Kept by the cache too: read through a const list, so that going through
    // it copies none of it.
    const QList<WeekStoredTask> plannedOrDue = stored.plannedOrDue();
    entries.reserve(entries.size() + size_t(plannedOrDue.size()) + size_t(groups.size()));
    QSet<qint64> judgedApart;
    judgedApart.reserve(plannedOrDue.size());
    const auto judgeApart = [&](const WeekStoredTask& task) {
        judgedApart.insert(task.row);
        --groups[{task.project, task.column}];
        if (!unsettled.contains(task.row))
            consider(candidateOf(task), Into::pool);
    };
    for (const WeekStoredTask& task : plannedOrDue)
        if (!unsettled.contains(task.row) && ((task.due && *task.due < weekEnd) || latest.contains(task.row)))
            judgeApart(task);
    if (!unsettled.isEmpty()) {
        QStringList rows;
        for (const qint64 row : unsettled)
            rows.append(QString::number(row));
        warnUnread(WeekStoredTask::read(context, WeekStoredTask::Texts::without,
                                        u"rowid IN (SELECT value FROM json_each(?2))"_s,
                                        {QString(u'[' + rows.join(u',') + u']')}, judgeApart));
    }
    for (const auto& [key, count] : groups.asKeyValueRange()) {
        const Project* project = projects.value(key.first);
        const TaskColumn column = columnOf(key.second.toUtf8());
        if (count <= 0 || column == TaskColumn::done || !takes(project))
            continue;
        entries.push_back({.dueInWeek = notDue,
                           .rank = poolRank(column, Plan::none),
                           .projectRank = byName.rank(project),
                           .project = key.first,
                           .column = key.second,
                           .count = count});
    }
    // The search reads every stored task's title and note.
    if (!needle.isEmpty())
        warnUnread(
            WeekStoredTask::read(context, WeekStoredTask::Texts::with, QString(), {}, [&](const WeekStoredTask& task) {
                if (!unsettled.contains(task.row))
                    consider(candidateOf(task), Into::shown);
            }));

    m_pool = std::make_shared<WeekPool>(context, std::move(entries), inMemory, judgedApart, weekEnd);
    m_shownPool = needle.isEmpty()
                      ? m_pool
                      : std::make_shared<WeekPool>(context, std::move(shown), inMemory, QSet<qint64>{}, weekEnd);
}

QList<ProjectTask*> WeekPlan::poolTasks() const
{
    return m_pool->tasks(0, m_pool->size());
}

QList<ProjectTask*> WeekPlan::shownPoolTasks() const
{
    return m_shownPool->tasks(0, m_shownPool->size());
}

WeekPlan::Counts WeekPlan::counts() const
{
    Counts counts;
    for (const QList<ProjectTask*>& day : m_days)
        counts.planned += int(day.size());
    counts.left = m_left;
    counts.waiting = int(m_pool->size()) - counts.left;
    return counts;
}

QString WeekPlan::countsText(const Counts& counts)
{
    const QString leftOver =
        counts.left == 0 ? QString() : QStringLiteral(u" \u00B7 %1 left over from before").arg(counts.left);
    if (counts.planned == 0)
        return QStringLiteral(u"Nothing planned yet \u2014 drag from the left") + leftOver;
    return QStringLiteral(u"%1 planned across the week \u00B7 %2 waiting%3 \u00B7 Ctrl+drag to add a second day")
        .arg(counts.planned)
        .arg(counts.waiting)
        .arg(leftOver);
}
