// Durations and days as text, and durations read from text.

#include "time/time_keeper.h"

#include "platform/date_template_formatter.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Whole seconds of a duration; a value that is no number of seconds reads as none.
qint64 wholeSeconds(double seconds, double (*toWhole)(double))
{
    return std::isfinite(seconds) ? qint64(toWhole(seconds)) : 0;
}

} // namespace

QString TimeKeeper::formatHoursMinutes(double seconds)
{
    const qint64 s = wholeSeconds(seconds, std::trunc);
    return QString::asprintf("%lld:%02lld", s / 3600, (s / 60) % 60);
}

QString TimeKeeper::formatClock(double seconds)
{
    const qint64 s = wholeSeconds(seconds, std::round); // halves away from zero
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

std::optional<double> TimeKeeper::parseDuration(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    const QStringList parts = text.mid(first, last - first).split(u':');
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;

    static const QRegularExpression wholeNumber(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    double total = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const qlonglong value = wholeNumber.match(part).hasMatch() ? part.toLongLong(&ok) : 0;
        if (!ok || value < 0)
            return std::nullopt;
        total = total * 60 + double(value);
    }
    return parts.size() == 1 ? total * 60 : total;
}

QDateTime TimeKeeper::workDayStart(const QDateTime& date, const Calendar& calendar)
{
    const std::optional<DateInterval> day = workDay(Calendar::Unit::days, date, calendar);
    return day ? day->start : date;
}

QString TimeKeeper::dayLabel(const QDateTime& date, const QDateTime& reference, const Calendar& calendar)
{
    const QDateTime day = workDayStart(date, calendar);
    const QDateTime today = workDayStart(reference, calendar);
    if (day == today)
        return QStringLiteral("Today");
    // The work day just before today's holds the last moment before it. Moving
    // today's start back a calendar day instead would miss yesterday's start on
    // either side of a daylight-saving change, where the wall clock of the start
    // is not 05:00.
    if (day == workDayStart(today.addMSecs(-1), calendar))
        return QStringLiteral("Yesterday");
    return DateTemplateFormatter::fixed(QStringLiteral("EEE, MMM d"), calendar.localeName(), calendar.timeZoneId())
        .format(day);
}
