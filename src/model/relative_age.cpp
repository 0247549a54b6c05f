#include "model/relative_age.h"

#include "model/short_month_day.h"

using namespace Qt::StringLiterals;

QString relativeAge(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const double seconds = double(date.msecsTo(now)) / 1000.0;
    if (!(seconds >= 90))
        return u"just now"_s;
    if (seconds < 3600)
        return QString::number(qint64(seconds / 60)) + u"m ago"_s;
    if (seconds < 86400)
        return QString::number(qint64(seconds / 3600)) + u"h ago"_s;
    if (seconds < 14 * 86400)
        return QString::number(qint64(seconds / 86400)) + u"d ago"_s;
    return shortMonthDay(date, calendar);
}
