/*
 * Converts between text, instants and hour-minute pairs. `read` works on text alone, while `of`
 * and `on` go through an ICU calendar that `icuCalendarAt` builds in the given calendar's zone and
 * locale. `of` reads that calendar's fields; `on` overwrites them and asks for the instant back.
 * Unreadable text, an invalid date or an ICU failure gives an empty result.
 */
#include "agentapi/time_of_day.h"

#include "platform/calendar.h"
#include "platform/icu_bridge.h"

#include <QStringList>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>

namespace {

// A whole decimal number with an optional sign, nothing else around it.
std::optional<qint64> signedNumber(QStringView piece)
{
    // `toLongLong` also accepts white space around a number, so the digits are checked first and "
    // 9" is refused. Just one sign is stripped, so "+-5" fails too, and a number too large for 64
    // bits fails at `ok`.
    const QStringView digits = piece.startsWith(u'+') || piece.startsWith(u'-') ? piece.mid(1) : piece;
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// An ICU calendar in the calendar's zone and locale, set to the instant.
std::unique_ptr<icu::Calendar> icuCalendarAt(const QDateTime& instant, const Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    // `createInstance` takes ownership of the zone, so nothing here deletes it.
    std::unique_ptr<icu::Calendar> wall(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(toIcu(calendar.timeZoneId())),
        icu::Locale::createCanonical(calendar.localeName().toUtf8().constData()), status));
    if (U_FAILURE(status) || !wall)
        return nullptr;
    wall->setTime(toUDate(instant), status);
    return U_SUCCESS(status) ? std::move(wall) : nullptr;
}

} // namespace

std::optional<TimeOfDay> TimeOfDay::read(const QString& text)
{
    QList<qint64> numbers;
    for (const QString& piece : text.split(u':', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = signedNumber(piece))
            numbers.append(*number);
    }
    if (numbers.size() != 2 || numbers[0] < 0 || numbers[0] > 23 || numbers[1] < 0 || numbers[1] > 59)
        return std::nullopt;
    return TimeOfDay{int(numbers[0]), int(numbers[1])};
}

std::optional<TimeOfDay> TimeOfDay::of(const QDateTime& instant, const Calendar& calendar)
{
    if (!instant.isValid())
        return std::nullopt;
    const std::unique_ptr<icu::Calendar> wall = icuCalendarAt(instant, calendar);
    if (!wall)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // An ICU call handed a failed status does nothing, so one check after both reads is enough.
    const int hour = wall->get(UCAL_HOUR_OF_DAY, status);
    const int minute = wall->get(UCAL_MINUTE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return TimeOfDay{hour, minute};
}

std::optional<QDateTime> TimeOfDay::on(const QDateTime& day, const Calendar& calendar) const
{
    if (!day.isValid())
        return std::nullopt;
    const std::unique_ptr<icu::Calendar> wall = icuCalendarAt(day, calendar);
    if (!wall)
        return std::nullopt;
    // ICU's default would take the later instant in both cases. When clocks jump from 02:00 to
    // 03:00, 02:30 gives 03:00. The fields set below are resolved together at `getTime`.
    wall->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    wall->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    wall->set(UCAL_HOUR_OF_DAY, hour);
    wall->set(UCAL_MINUTE, minute);
    wall->set(UCAL_SECOND, 0);
    wall->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate instant = wall->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(instant);
}
