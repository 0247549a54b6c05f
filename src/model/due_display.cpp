#include "model/due_display.h"

#include "model/short_month_day.h"
#include "platform/calendar.h"

std::optional<DueDisplay> dueDisplay(const std::optional<QDateTime>& due, const QDateTime& now,
                                     const Calendar& calendar)
{
    if (!due)
        return std::nullopt;
    const int days = calendar.dayDifference(now, *due).value_or(0);
    const QString label = shortMonthDay(*due, calendar);
    const QString separator = QStringLiteral(u" \u00B7 ");
    if (days < 0)
        return DueDisplay{label + separator + QString::number(-days) + QStringLiteral("d late"), DueUrgency::overdue};
    if (days == 0)
        return DueDisplay{QStringLiteral("Today"), DueUrgency::today};
    if (days <= 4)
        return DueDisplay{label + separator + QString::number(days) + u'd', DueUrgency::soon};
    return DueDisplay{label, DueUrgency::normal};
}
