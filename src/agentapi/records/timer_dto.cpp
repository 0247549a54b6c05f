/*
 * Reads the clock once into plain values and later writes them out as JSON. The constructor moves
 * the clock to its current date first, then measures everything against that one moment, so the
 * day's rows and the running entry agree with each other. The day's totals are filled even when
 * nothing runs.
 */
#include "agentapi/records/timer_dto.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"
#include "time/time_keeper.h"

#include <QJsonArray>
#include <QMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

TimerDTO::TimerDTO(TimeKeeper& clock)
{
    clock.setNow(clock.currentDate());
    const QDateTime now = clock.now();
    // Without a work day from the calendar, the 24 hours starting now stand in for it.
    const DateInterval workDay = TimeKeeper::workDay(Calendar::Unit::days, now, clock.currentCalendar())
                                     .value_or(DateInterval{now, now.addSecs(86400)});
    // Entries of two projects that share a name share a row.
    QMap<QString, double> seconds;
    double total = 0;
    for (const TimeEntry* entry : clock.entries(workDay)) {
        const double logged = entry->seconds(now);
        seconds[entry->projectTitle()] += logged;
        total += logged;
    }
    for (auto it = seconds.cbegin(); it != seconds.cend(); ++it)
        today.append({it.key(), int(std::llround(it.value() / 60))});
    // The map gave the names in plain character order; the sort keeps it for equal minutes.
    std::ranges::stable_sort(today, std::greater{}, &Day::minutes);
    // Rounded from the seconds, not summed from the rows: two projects of 90 seconds show 2
    // minutes each, while the total shows 3.
    todayMinutes = std::llround(total / 60);

    const TimeSession* session = clock.runningSession();
    const TimeEntry* entry = session ? session->entry() : nullptr;
    if (!entry)
        return;
    running = true;
    project = entry->projectTitle();
    // A deleted project still lends its name above, but its id is left out.
    if (const Project* owner = entry->project(); owner && !owner->isDeleted())
        projectId = uuidText(owner->id());
    if (const ProjectTask* linked = entry->linkedTask()) {
        task = linked->title();
        taskId = uuidText(linked->id());
    }
    if (const TimeSession* open = entry->openSession())
        startedAt = open->start();
    // Counts full minutes of the whole entry, not just its open session: 119 seconds give 1 here,
    // where the rounded row gives 2.
    minutesSoFar = qint64(std::floor(entry->seconds(now) / 60));
}

QJsonObject TimerDTO::toJson() const
{
    QJsonArray days;
    for (const Day& day : today)
        days.append(QJsonObject{{u"project"_s, day.project}, {u"minutes"_s, day.minutes}});
    QJsonObject object{{u"running"_s, running}, {u"today"_s, days}, {u"todayMinutes"_s, todayMinutes}};
    const auto insert = [&object](const QString& key, const auto& value) {
        if (value)
            object.insert(key, *value);
    };
    insert(u"project"_s, project);
    insert(u"projectId"_s, projectId);
    insert(u"task"_s, task);
    insert(u"taskId"_s, taskId);
    insert(u"minutesSoFar"_s, minutesSoFar);
    if (startedAt)
        object.insert(u"startedAt"_s, isoSeconds(*startedAt));
    return object;
}
