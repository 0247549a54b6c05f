/*
 * Gives each range of the time log its label and the work period it covers around a date.
 * TimeKeeper works out the bounds; for last week and last month the date is first moved back one
 * calendar unit.
 */
#include "time/log_range.h"

#include "platform/calendar.h"
#include "time/time_keeper.h"

QString logRangeLabel(LogRange range)
{
    switch (range) {
    case LogRange::today:
        return QStringLiteral("Today");
    case LogRange::thisWeek:
        return QStringLiteral("This week");
    case LogRange::lastWeek:
        return QStringLiteral("Last week");
    case LogRange::thisMonth:
        return QStringLiteral("This month");
    case LogRange::lastMonth:
        return QStringLiteral("Last month");
    }
    return {};
}

DateInterval logRangeInterval(LogRange range, const QDateTime& date, const Calendar& calendar)
{
    // The step back is taken from the date itself, before the shift by the
    // day-start hour.
    const auto stepBack = [&](Calendar::Unit unit) { return calendar.adding(unit, -1, date).value_or(date); };
    switch (range) {
    case LogRange::today:
        // Without a work day from the calendar, today becomes the 86400 seconds that follow the
        // date.
        return TimeKeeper::workDay(Calendar::Unit::days, date, calendar)
            .value_or(DateInterval{date, date.addSecs(86400)});
    case LogRange::thisWeek:
        return TimeKeeper::workWeek(date, calendar);
    // If the calendar can't step back, the date stays put and this is the current week.
    case LogRange::lastWeek:
        return TimeKeeper::workWeek(stepBack(Calendar::Unit::weeks), calendar);
    case LogRange::thisMonth:
        return TimeKeeper::workMonth(date, calendar);
    case LogRange::lastMonth:
        return TimeKeeper::workMonth(stepBack(Calendar::Unit::months), calendar);
    }
    return TimeKeeper::workWeek(date, calendar);
}
