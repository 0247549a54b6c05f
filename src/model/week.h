#pragma once

#include "platform/calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DateTemplateFormatter;

// The seven days of one calendar week, starting on the calendar's first weekday;
// every day is held as its local midnight.
class Week {
public:
    // The week that contains the date.
    Week(const QDateTime& date, const Calendar& calendar);

    const QDateTime& start() const { return m_start; }
    const QList<QDateTime>& days() const { return m_days; }

    // The week that contains this week's start moved by that many weeks.
    Week shifted(int weeks, const Calendar& calendar) const;
    // "MAR 3 – 9", or "MAR 30 – APR 5" across two months, in the calendar's
    // locale and time zone.
    QString rangeLabel(const Calendar& calendar) const;

    friend bool operator==(const Week&, const Week&) = default;

    // The formatters the week plan and the sync rows share, in the locale and time
    // zone of the given calendar (the user's when none is given).
    static const DateTemplateFormatter& monthDayFormatter(const Calendar& calendar = Calendar::current());
    static const DateTemplateFormatter& dayNumberFormatter(const Calendar& calendar = Calendar::current());
    static const DateTemplateFormatter& weekdayDayFormatter(const Calendar& calendar = Calendar::current());
    static const DateTemplateFormatter& weekdayFormatter(const Calendar& calendar = Calendar::current());
    // "2026-03-05": the day of a planned day in sync rows and the bench file,
    // written and read in the device's time zone whatever the user's locale.
    static const DateTemplateFormatter& dayKeyFormatter();

private:
    QDateTime m_start;
    QList<QDateTime> m_days;
};
