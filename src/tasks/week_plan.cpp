#include "tasks/week_plan.h"

#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"

#include <algorithm>
#include <limits>

namespace {

// Tasks with a plan come first (in the pool those are the left-over ones),
// then by how near their column is to being worked on.
int poolRank(const ProjectTask& task, bool planned)
{
    if (planned)
        return 0;
    switch (task.column()) {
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

QString projectName(const ProjectTask& task)
{
    return task.project() ? task.project()->name() : QString();
}

// The project's name in the file manager's order, then the title. The few
// projects are put in order once, so a pool of thousands of tasks compares
// their names as numbers.
class ProjectThenTitle {
public:
    explicit ProjectThenTitle(const QList<ProjectTask*>& tasks)
    {
        QList<const Project*> projects;
        for (const ProjectTask* task : tasks)
            if (!m_rank.contains(task->project())) {
                m_rank.insert(task->project(), 0);
                projects.append(task->project());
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

    // The place of the task's project among the tasks' projects.
    int rank(const ProjectTask& task) const { return m_rank.value(task.project()); }
    bool titleBefore(const ProjectTask& a, const ProjectTask& b) const { return m_order(a.title(), b.title()); }

    // False for two tasks that tie on both.
    bool operator()(const ProjectTask& a, const ProjectTask& b) const
    {
        const int rankA = rank(a), rankB = rank(b);
        if (rankA != rankB)
            return rankA < rankB;
        return titleBefore(a, b);
    }

private:
    NameOrder m_order;
    QHash<const Project*, int> m_rank;
};

} // namespace

WeekPlan::WeekPlan(const ModelContext& context, const QDateTime& anchor, const QDateTime& now, const QString& search,
                   const Calendar& calendar)
    : m_calendar(calendar), m_week(anchor, calendar), m_isCurrentWeek(m_week == Week(now, calendar)), m_search(search),
      m_days(7)
{
    // The start of the next week; the far future where the calendar gives no day.
    m_weekEnd = m_calendar.adding(Calendar::Unit::days, 1, m_week.days().constLast())
                    .value_or(QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC));

    // One read of every live plan, grouped by task, instead of asking each task
    // for its own: the pool has to know of every task whether it has any.
    QHash<const ProjectTask*, QList<PlannedDay*>> plans;
    for (PlannedDay* plan : context.fetch<PlannedDay>(StoreRequest{}).value_or(QList<PlannedDay*>{}))
        if (ProjectTask* task = plan->task(); task && !task->isDeleted())
            plans[task].append(plan);

    const QList<QDateTime>& days = m_week.days();
    const QDateTime& weekEnd = m_weekEnd;
    // A plan's day is the start of its day, so it falls on a day of the week
    // when it lies from that day's start to the next one's.
    const auto dayIndex = [&](const QDateTime& day) -> qsizetype {
        if (day < days.constFirst() || day >= weekEnd)
            return -1;
        const auto next = std::ranges::upper_bound(days, day);
        return (next - days.begin()) - 1;
    };
    QList<QList<std::pair<double, ProjectTask*>>> keyed(7);
    for (auto it = plans.cbegin(); it != plans.cend(); ++it)
        for (const PlannedDay* plan : it.value())
            if (const qsizetype index = dayIndex(plan->day()); index >= 0)
                keyed[index].append({plan->index(), const_cast<ProjectTask*>(it.key())});
    for (qsizetype i = 0; i < 7; ++i) {
        QList<ProjectTask*> tasks;
        for (const auto& [key, task] : keyed[i])
            tasks.append(task);
        const ProjectThenTitle byName(tasks);
        std::ranges::stable_sort(keyed[i], [&byName](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first < b.first;
            return byName(*a.second, *b.second);
        });
        for (const auto& [key, task] : keyed[i])
            m_days[i].append(task);
    }

    const QList<ProjectTask*> tasks = context.fetch<ProjectTask>(StoreRequest{}).value_or(QList<ProjectTask*>{});
    readPool(tasks, plans);
}

void WeekPlan::readPool(const QList<ProjectTask*>& tasks, const QHash<const ProjectTask*, QList<PlannedDay*>>& plans)
{
    const QDateTime& weekStart = m_week.start();

    // Everything the order compares but the title, worked out once per task
    // rather than at each of the sort's many comparisons.
    struct Entry {
        ProjectTask* task;
        int rank;
        qint64 dueInWeek; // in milliseconds; the largest number when not due in the week
        int projectRank = 0;
    };
    constexpr qint64 notDue = std::numeric_limits<qint64>::max();
    QList<Entry> entries;
    for (ProjectTask* task : tasks) {
        if (task->column() == TaskColumn::done)
            continue;
        const Project* project = task->project();
        if (!project || project->isDeleted() || project->stage() == Stage::done)
            continue;
        const auto found = plans.constFind(task);
        const bool planned = found != plans.cend() && !found->isEmpty();
        // A task whose every plan lies before this week waits in the current
        // week's pool again; other weeks show only tasks never planned.
        if (planned && !(m_isCurrentWeek &&
                         std::ranges::all_of(*found, [&](const PlannedDay* plan) { return plan->day() < weekStart; })))
            continue;
        const std::optional<QDateTime> due = task->due();
        if (planned)
            ++m_left;
        entries.append({task, poolRank(*task, planned), due && *due < m_weekEnd ? due->toMSecsSinceEpoch() : notDue});
    }
    QList<ProjectTask*> kept;
    kept.reserve(entries.size());
    for (const Entry& entry : std::as_const(entries))
        kept.append(entry.task);
    const ProjectThenTitle byName(kept);
    for (Entry& entry : entries)
        entry.projectRank = byName.rank(*entry.task);
    std::ranges::stable_sort(entries, [&byName](const Entry& a, const Entry& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.dueInWeek != b.dueInWeek)
            return a.dueInWeek < b.dueInWeek;
        if (a.projectRank != b.projectRank)
            return a.projectRank < b.projectRank;
        return byName.titleBefore(*a.task, *b.task);
    });
    m_pool.reserve(entries.size());
    for (const Entry& entry : entries)
        m_pool.append(entry.task);

    const QString needle = [this] {
        qsizetype from = 0, to = m_search.size();
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (from < to && blank(m_search[from]))
            ++from;
        while (to > from && blank(m_search[to - 1]))
            --to;
        return m_search.mid(from, to - from).toLower();
    }();
    if (needle.isEmpty()) {
        m_shownPool = m_pool;
        return;
    }
    for (ProjectTask* task : std::as_const(m_pool))
        if (task->title().toLower().contains(needle) || task->note().toLower().contains(needle) ||
            projectName(*task).toLower().contains(needle))
            m_shownPool.append(task);
}

WeekPlan::Counts WeekPlan::counts() const
{
    Counts counts;
    for (const QList<ProjectTask*>& day : m_days)
        counts.planned += int(day.size());
    counts.left = m_left;
    counts.waiting = int(m_pool.size()) - counts.left;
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
