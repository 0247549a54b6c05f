/*
 * Answers questions about local days by setting a clone of one ICU calendar to an instant, then
 * reading or moving its fields. The queries that take a date go through `at`, which refuses a
 * missing calendar or an invalid date, so a failed construction shows later as empty answers. ICU
 * reports errors through a status argument, which the helpers turn into null or nullopt. The
 * stored calendar changes only in construction and assignment.
 */
#include "platform/calendar.h"

#include "platform/icu_bridge.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

// Dates follow the time category of the environment: LC_ALL overrides LC_TIME,
// which overrides LANG. "C" and "POSIX" mean what ICU makes of them.
icu::Locale environmentLocale()
{
    // The first variable that is not empty decides, and one set to nothing counts as unset. With
    // only LC_TIME=de_DE.UTF-8 set, canonicalizing drops the codeset and the answer is de_DE.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (value.isEmpty())
            continue;
        const icu::Locale locale = icu::Locale::createCanonical(value.constData());
        const QByteArrayView name(locale.getName());
        // Compared in lower case because ICU lower-cases language codes.
        if (name.isEmpty() || name == "c" || name == "posix")
            return icu::Locale("en_US_POSIX");
        return locale;
    }
    return icu::Locale::getDefault();
}

// Takes ownership of `zone`, since ICU's createInstance adopts it: callers pass a fresh one and
// must not delete it.
std::unique_ptr<icu::Calendar> makeCalendar(icu::TimeZone* zone, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone, locale, status));
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

// A copy of the calendar set to the instant, or null when it cannot be set.
// Working on a copy keeps every const operation free of shared mutable state.
std::unique_ptr<icu::Calendar> at(const icu::Calendar* calendar, const QDateTime& date)
{
    if (calendar == nullptr || !date.isValid())
        return nullptr;
    std::unique_ptr<icu::Calendar> copy(calendar->clone());
    if (!copy)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    copy->setTime(toUDate(date), status);
    if (U_FAILURE(status))
        return nullptr;
    return copy;
}

std::optional<int> field(const icu::Calendar* calendar, const QDateTime& date, UCalendarDateFields which)
{
    const std::unique_ptr<icu::Calendar> local = at(calendar, date);
    if (!local)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int value = local->get(which, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> timeOf(const icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(time);
}

// A week is added as seven days, so the number of the week in its year plays no part in the sum.
UCalendarDateFields icuField(Calendar::Unit unit)
{
    switch (unit) {
    case Calendar::Unit::days:
        return UCAL_DATE;
    case Calendar::Unit::weeks:
        return UCAL_WEEK_OF_YEAR;
    case Calendar::Unit::months:
        return UCAL_MONTH;
    }
    return UCAL_DATE;
}

} // namespace

Calendar Calendar::current()
{
    const icu::Locale locale = environmentLocale();
    return Calendar(makeCalendar(icu::TimeZone::createDefault(), locale), QString::fromLatin1(locale.getName()));
}

Calendar::Calendar(const QString& timeZoneId, const QString& localeName, std::optional<int> firstWeekday)
{
    const icu::Locale locale = icu::Locale::createCanonical(localeName.toUtf8().constData());
    m_calendar = makeCalendar(icu::TimeZone::createTimeZone(toIcu(timeZoneId)), locale);
    m_localeName = QString::fromLatin1(locale.getName());
    Q_ASSERT(!firstWeekday || (*firstWeekday >= 1 && *firstWeekday <= 7));
    // Checked again because Q_ASSERT is compiled out of release builds: there 0 or 8 is ignored
    // and the locale's own first weekday stays.
    if (m_calendar && firstWeekday && *firstWeekday >= 1 && *firstWeekday <= 7)
        m_calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(*firstWeekday));
}

Calendar::Calendar(std::unique_ptr<icu::Calendar> calendar, QString localeName)
    : m_calendar(std::move(calendar)), m_localeName(std::move(localeName))
{}

Calendar::Calendar(const Calendar& other)
    : m_calendar(other.m_calendar ? other.m_calendar->clone() : nullptr), m_localeName(other.m_localeName)
{}

Calendar& Calendar::operator=(const Calendar& other)
{
    if (this != &other) {
        // The clone is made before `reset` frees the old calendar.
        m_calendar.reset(other.m_calendar ? other.m_calendar->clone() : nullptr);
        m_localeName = other.m_localeName;
    }
    return *this;
}

// These are defaulted here because the header only declares icu::Calendar, and unique_ptr needs
// the whole type to delete it. A moved-from Calendar holds null and answers like one whose
// construction failed.
Calendar::Calendar(Calendar&& other) noexcept = default;
Calendar& Calendar::operator=(Calendar&& other) noexcept = default;
Calendar::~Calendar() = default;

QDateTime Calendar::startOfDay(const QDateTime& date) const
{
    const std::unique_ptr<icu::Calendar> local = at(m_calendar.get(), date);
    if (!local)
        return {};
    // Setting a field does not yet move the instant; ICU works it out when `timeOf` asks, with all
    // four in place. 15:42:10.500 becomes 00:00:00.000 of the same local date.
    local->set(UCAL_HOUR_OF_DAY, 0);
    local->set(UCAL_MINUTE, 0);
    local->set(UCAL_SECOND, 0);
    local->set(UCAL_MILLISECOND, 0);
    return timeOf(*local).value_or(QDateTime());
}

bool Calendar::isSameDay(const QDateTime& a, const QDateTime& b) const
{
    const std::optional<int> dayA = field(m_calendar.get(), a, UCAL_JULIAN_DAY);
    // The first test keeps two invalid dates from counting as the same day, as two empty optionals
    // compare equal.
    return dayA && dayA == field(m_calendar.get(), b, UCAL_JULIAN_DAY);
}

std::optional<QDateTime> Calendar::adding(Unit unit, int n, const QDateTime& date) const
{
    const std::unique_ptr<icu::Calendar> local = at(m_calendar.get(), date);
    if (!local)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU keeps the local time of day: one day added to noon before the clocks go forward gives
    // noon again, 23 hours later.
    local->add(icuField(unit), n, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return timeOf(*local);
}

std::optional<int> Calendar::dayDifference(const QDateTime& from, const QDateTime& to) const
{
    // The Julian day number is counted in local days, so its difference is the
    // number of midnights between the two days, whatever their lengths.
    const std::optional<int> fromDay = field(m_calendar.get(), from, UCAL_JULIAN_DAY);
    const std::optional<int> toDay = field(m_calendar.get(), to, UCAL_JULIAN_DAY);
    if (!fromDay || !toDay)
        return std::nullopt;
    // From 23:50 on the 1st to 00:10 on the 2nd gives 1, though only twenty minutes pass.
    return *toDay - *fromDay;
}

std::optional<int> Calendar::month(const QDateTime& date) const
{
    const std::optional<int> month = field(m_calendar.get(), date, UCAL_MONTH);
    if (!month)
        return std::nullopt;
    // ICU counts months from 0, so January arrives as 0 and leaves as 1.
    return *month + 1;
}

std::optional<int> Calendar::dayOfMonth(const QDateTime& date) const
{
    return field(m_calendar.get(), date, UCAL_DATE);
}

std::optional<int> Calendar::year(const QDateTime& date) const
{
    // The extended year runs on through the eras: in the Gregorian calendar 1 BC is 0 and 2 BC is
    // -1.
    return field(m_calendar.get(), date, UCAL_EXTENDED_YEAR);
}

std::optional<int> Calendar::weekday(const QDateTime& date) const
{
    return field(m_calendar.get(), date, UCAL_DAY_OF_WEEK);
}

int Calendar::firstWeekday() const
{
    if (!m_calendar)
        return UCAL_SUNDAY;
    UErrorCode status = U_ZERO_ERROR;
    const UCalendarDaysOfWeek first = m_calendar->getFirstDayOfWeek(status);
    return U_FAILURE(status) ? UCAL_SUNDAY : first;
}

QString Calendar::timeZoneId() const
{
    if (!m_calendar)
        return {};
    icu::UnicodeString id;
    // `getID` fills `id` and returns a reference to it, so `id` must live until the conversion is
    // done.
    return fromIcu(m_calendar->getTimeZone().getID(id));
}

QString Calendar::localeName() const
{
    return m_localeName;
}
