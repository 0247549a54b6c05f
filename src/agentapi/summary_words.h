#pragma once

#include <QDateTime>
#include <QString>

class Calendar;

// The wording that several routes share in the summaries of agents' changes.
namespace SummaryWords {

// The abbreviated weekday, month and day number in the calendar's locale and
// time zone: "Fri, Mar 6" in English.
QString shortDayText(const QDateTime& date, const Calendar& calendar);

// A length rounded to whole minutes, halves away from zero: "0 min", "45 min",
// "2 h", "1 h 30 min".
QString durationText(double seconds);

} // namespace SummaryWords
