#pragma once

#include <QDateTime>
#include <QString>

class Calendar;

// How long ago something happened, beside it in a list: "just now" (also for
// a time ahead of `now`), "5m ago", "3h ago", "2d ago", and from two weeks on
// its month and day in `calendar`.
QString relativeAge(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
