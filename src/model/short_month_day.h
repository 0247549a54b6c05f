#pragma once

#include <QDateTime>
#include <QString>

class Calendar;

// "Mar 5": an English three-letter month, a space and the day without a leading
// zero, whatever the user's language. Empty when the calendar cannot name the
// month and day, or names a month beyond the twelfth.
QString shortMonthDay(const QDateTime& date, const Calendar& calendar);
