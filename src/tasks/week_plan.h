#pragma once

#include "model/week.h"
#include "platform/calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class ModelContext;
class Project;
class ProjectTask;
class WeekPool;
class WeekPoolCache;

// What the week plan shows for one week, read from the store as it is now: the
// week's seven days with their planned tasks in day order, the pool of tasks
// still waiting for a day in pool order, the pool narrowed by the search text,
// and the counts of the footer. Nothing here is kept between two readings; the
// view reads again whenever the store, the week or the search changes.
//
// The pool is judged on the stored rows of the tasks and their plans, and on
// the objects in memory for tasks that have unsaved changes or whose plans
// have. Most of it is counted by the store, project by project and column by
// column, and its tasks are read and made from their rows only as they are
// read (WeekPool). What it reads of the stored rows for every week, the
// counts, the latest plans and the tasks judged one by one, comes from the
// `stored` cache, which keeps it while no task or plan changes.
class WeekPlan {
public:
    struct Counts {
        // Placements on the week's days: a task on two days counts twice.
        int planned = 0;
        // Pool tasks that were never planned.
        int waiting = 0;
        // Pool tasks whose every plan lies in an earlier week.
        int left = 0;

        friend bool operator==(const Counts&, const Counts&) = default;
    };

    // The week around `anchor`; the current week is the one around `now`.
    WeekPlan(const ModelContext& context, WeekPoolCache& stored, const QDateTime& anchor, const QDateTime& now,
             const QString& search, const Calendar& calendar);

    const Week& week() const { return m_week; }
    bool isCurrentWeek() const { return m_isCurrentWeek; }
    const QString& search() const { return m_search; }
    // Every task of the pool, or of the pool as the search narrows it, in
    // pool order. Each of them is made from its row.
    QList<ProjectTask*> poolTasks() const;
    QList<ProjectTask*> shownPoolTasks() const;
    // The narrowed pool, to be read as far as it is shown.
    const std::shared_ptr<WeekPool>& shownPool() const { return m_shownPool; }
    // The tasks planned on the week's day at `index` (0 to 6), in day order.
    const QList<ProjectTask*>& dayTasks(qsizetype index) const { return m_days[index]; }
    Counts counts() const;

    static QString countsText(const Counts& counts);

private:
    struct Candidate;

    void readDays(const ModelContext& context);
    void readPool(const ModelContext& context, WeekPoolCache& stored);

    Calendar m_calendar;
    Week m_week;
    QDateTime m_weekEnd;
    int m_left = 0;
    bool m_isCurrentWeek = false;
    QString m_search;
    std::shared_ptr<WeekPool> m_pool;
    std::shared_ptr<WeekPool> m_shownPool;
    QList<QList<ProjectTask*>> m_days;
};
