#include "model/short_month_day.h"

#include "platform/calendar.h"

#include <array>

QString shortMonthDay(const QDateTime& date, const Calendar& calendar)
{
    static constexpr std::array<const char*, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
    };
    const std::optional<int> month = calendar.month(date);
    const std::optional<int> day = calendar.dayOfMonth(date);
    if (!month || !day || *month < 1 || *month > int(months.size()))
        return {};
    return QLatin1StringView(months[*month - 1]) + u' ' + QString::number(*day);
}
