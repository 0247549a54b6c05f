#pragma once

#include "project/project_screen_fixture.h"

#include "model/planned_day.h"
#include "model/week.h"
#include "platform/calendar.h"
#include "support/local_time.h"
#include "tasks/week_plan.h"
#include "tasks/week_pool_cache.h"

#include <QStringList>

// The week plan's store and window state, with a calendar pinned to Berlin and
// weeks that start on Monday, and "now" on Wednesday 11 March 2026 at noon.
class WeekFixture : public ProjectScreenTest {
protected:
    PlannedDay* plan(ProjectTask* task, const QDateTime& day, double index)
    {
        auto planned = ModelObject::make<PlannedDay>(day, calendar, index);
        planned->setTask(task);
        return context->insert(planned);
    }

    // The day `offset` days after this week's Monday (negative for earlier weeks).
    QDateTime day(int offset) const { return calendar.adding(Calendar::Unit::days, offset, thisWeek.start()).value(); }

    // The week as the window reads it, through the cache it keeps from one
    // reading to the next.
    WeekPlan read(const QString& search = {}, std::optional<QDateTime> anchor = std::nullopt)
    {
        return WeekPlan(*context, kept(), anchor.value_or(now), now, search, calendar);
    }

    // The cache over the store open now; a test that opens another forgets it first.
    WeekPoolCache& kept()
    {
        if (!keptStored)
            keptStored = std::make_unique<WeekPoolCache>(*context);
        return *keptStored;
    }

    static QStringList titles(const QList<ProjectTask*>& tasks)
    {
        QStringList out;
        for (const ProjectTask* task : tasks)
            out.append(task->title());
        return out;
    }

    // Each day's titles of the week, Monday first, days joined by " / ".
    static QString dayTitles(const WeekPlan& plan)
    {
        QStringList days;
        for (qsizetype i = 0; i < 7; ++i)
            days.append(titles(plan.dayTasks(i)).join(QLatin1Char(',')));
        return days.join(QStringLiteral(" / "));
    }

    Calendar calendar{QString::fromLatin1(zones::berlin), QStringLiteral("en_US"), 2};
    QDateTime now = localTime(zones::berlin, 2026, 3, 11, 12).toUTC();
    Week thisWeek{now, calendar};
    std::unique_ptr<WeekPoolCache> keptStored;
};
