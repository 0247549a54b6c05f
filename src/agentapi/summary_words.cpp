/*
 * Words dates and durations for change summaries, leaving the date's pattern and language to a
 * localized formatter.
 */
#include "agentapi/summary_words.h"

#include "platform/calendar.h"
#include "platform/date_template_formatter.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString SummaryWords::shortDayText(const QDateTime& date, const Calendar& calendar)
{
    return DateTemplateFormatter::localized(u"EEEMMMd"_s, calendar.localeName(), calendar.timeZoneId()).format(date);
}

QString SummaryWords::durationText(double seconds)
{
    // Rounding comes before the split into hours, so 3599 seconds count as 60 minutes and read "1
    // h", not "60 min".
    const qint64 minutes = std::llround(seconds / 60);
    if (minutes < 60)
        return QString::number(minutes) + u" min"_s;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + u" h"_s;
    return QString::number(hours) + u" h "_s + QString::number(rest) + u" min"_s;
}
