#include "model/age_text.h"

#include "platform/counted_text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// "1 minute" below two, "N minutes" from two on.
QString ageCount(qint64 count, QStringView unit, QStringView units)
{
    return countedText(std::max<qint64>(count, 1), unit, units);
}

} // namespace

QString ageText(const QDateTime& since, const QDateTime& now)
{
    const double hours = double(since.msecsTo(now)) / 1000.0 / 3600.0;
    // std::round takes halves away from zero; an age below zero reads as the
    // shortest.
    if (hours < 1)
        return ageCount(qint64(std::round(hours * 60)), u"minute", u"minutes");
    if (hours < 24)
        return ageCount(qint64(std::round(hours)), u"hour", u"hours");
    return ageCount(qint64(std::round(hours / 24)), u"day", u"days");
}
