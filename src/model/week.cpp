#include "model/week.h"

#include "platform/date_template_formatter.h"

namespace {

const DateTemplateFormatter& localized(const char* dateTemplate, const Calendar& calendar)
{
    return DateTemplateFormatter::localized(QLatin1StringView(dateTemplate), calendar.localeName(),
                                            calendar.timeZoneId());
}

} // namespace

Week::Week(const QDateTime& date, const Calendar& calendar)
{
    using Unit = Calendar::Unit;
    const QDateTime day = calendar.startOfDay(date);
    const int weekday = calendar.weekday(day).value_or(calendar.firstWeekday());
    const int daysBack = (weekday - calendar.firstWeekday() + 7) % 7;
    m_start = calendar.startOfDay(calendar.adding(Unit::days, -daysBack, day).value_or(day));
    m_days.reserve(7);
    for (int i = 0; i < 7; ++i)
        m_days.append(calendar.startOfDay(calendar.adding(Unit::days, i, m_start).value_or(m_start)));
}

Week Week::shifted(int weeks, const Calendar& calendar) const
{
    return Week(calendar.adding(Calendar::Unit::weeks, weeks, m_start).value_or(m_start), calendar);
}

QString Week::rangeLabel(const Calendar& calendar) const
{
    const QDateTime& last = m_days.constLast();
    const bool sameMonth =
        calendar.month(m_start) == calendar.month(last) && calendar.year(m_start) == calendar.year(last);
    const DateTemplateFormatter& endFormatter = sameMonth ? dayNumberFormatter(calendar) : monthDayFormatter(calendar);
    return (monthDayFormatter(calendar).format(m_start) + QStringLiteral(u" \u2013 ") + endFormatter.format(last))
        .toUpper();
}

const DateTemplateFormatter& Week::monthDayFormatter(const Calendar& calendar)
{
    return localized("MMMd", calendar);
}

const DateTemplateFormatter& Week::dayNumberFormatter(const Calendar& calendar)
{
    return localized("d", calendar);
}

const DateTemplateFormatter& Week::weekdayDayFormatter(const Calendar& calendar)
{
    return localized("EEEd", calendar);
}

const DateTemplateFormatter& Week::weekdayFormatter(const Calendar& calendar)
{
    return localized("EEE", calendar);
}

const DateTemplateFormatter& Week::dayKeyFormatter()
{
    static const DateTemplateFormatter& formatter = DateTemplateFormatter::fixed(
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("en_US_POSIX"), Calendar::current().timeZoneId());
    return formatter;
}
