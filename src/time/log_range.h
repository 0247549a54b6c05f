#pragma once

#include "time/date_interval.h"

#include <QDateTime>
#include <QString>

#include <array>

class Calendar;

// The periods the time log shows, in the order of its range buttons.
enum class LogRange { today, thisWeek, lastWeek, thisMonth, lastMonth };

inline constexpr std::array allLogRanges{LogRange::today, LogRange::thisWeek, LogRange::lastWeek, LogRange::thisMonth,
                                         LogRange::lastMonth};

// "Today", "This week", …: the range's label.
QString logRangeLabel(LogRange range);

// The work period of the range around the date.
DateInterval logRangeInterval(LogRange range, const QDateTime& date, const Calendar& calendar);
