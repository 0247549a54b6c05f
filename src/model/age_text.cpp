#include "model/age_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// "1 minute" below two, "N minutes" from two on.
QString ageCount(qint64 count, QLatin1StringView unit)
{
    if (count < 2)
        return u"1 "_s + unit;
    return QString::number(count) + u' ' + unit + u's';
}

} // namespace

QString ageText(const QDateTime& since, const QDateTime& now)
{
    const double hours = double(since.msecsTo(now)) / 1000.0 / 3600.0;
    // std::round takes halves away from zero; an age below zero reads as the
    // shortest.
    if (hours < 1)
        return ageCount(qint64(std::round(hours * 60)), "minute"_L1);
    if (hours < 24)
        return ageCount(qint64(std::round(hours)), "hour"_L1);
    return ageCount(qint64(std::round(hours / 24)), "day"_L1);
}
