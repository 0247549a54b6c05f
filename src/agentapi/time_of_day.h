#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Calendar;

// An hour and a minute on the wall clock, as agents give the start of logged
// work ("9:30", "09:30").
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    // The pieces between colons that read as whole decimal numbers (a sign
    // allowed; the others are dropped) must be exactly two: an hour 0–23 and a
    // minute 0–59. So "x:9:30" is 09:30, while "9.30", "9:30:00" and "24:00" are
    // no time of day.
    static std::optional<TimeOfDay> read(const QString& text);

    // The wall-clock time of an instant in the calendar's time zone.
    static std::optional<TimeOfDay> of(const QDateTime& instant, const Calendar& calendar);

    // This time, second 0, on the calendar day of `day`. A time the clocks skip
    // gives the first moment after the jump; a time they pass twice gives the
    // earlier one. None when the calendar cannot form it.
    std::optional<QDateTime> on(const QDateTime& day, const Calendar& calendar) const;
};
