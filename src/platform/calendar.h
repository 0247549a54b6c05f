#pragma once

#include <QDateTime>
#include <QString>

#include <unicode/uversion.h>

#include <memory>
#include <optional>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

// A calendar with its time zone, locale and first weekday: the one place where
// instants (UTC QDateTimes) become local days, months and weekdays. Day
// arithmetic is done in the calendar's own fields, never as multiples of 24 hours,
// so every day keeps its local midnight across daylight-saving changes.
//
// The calendar is lenient, as ICU's calendars are by default: a local time that
// falls into a daylight-saving gap is moved forward by the length of the gap, so
// the start of a day whose midnight does not exist is its first existing moment.
//
// An invalid QDateTime gives no value (or an invalid QDateTime) everywhere.
class Calendar {
public:
    enum class Unit { days, weeks, months };

    // The user's calendar: the locale of the environment (LC_ALL, LC_TIME, LANG),
    // the calendar system and first weekday that locale asks for, and the system's
    // time zone.
    static Calendar current();

    // A pinned calendar, mainly for tests: an IANA time-zone id (an unknown id
    // gives ICU's "Etc/Unknown", which behaves as UTC), a locale name such as
    // "en_US" and, when given, a first weekday (1 Sunday ... 7 Saturday) that
    // overrides the locale's.
    Calendar(const QString& timeZoneId, const QString& localeName, std::optional<int> firstWeekday = std::nullopt);

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&& other) noexcept;
    Calendar& operator=(Calendar&& other) noexcept;
    ~Calendar();

    QDateTime startOfDay(const QDateTime& date) const;
    bool isSameDay(const QDateTime& a, const QDateTime& b) const;
    // Adds n units without wrapping (the larger fields carry over); a month
    // added to 31 January gives the last day of February.
    std::optional<QDateTime> adding(Unit unit, int n, const QDateTime& date) const;
    // Whole days from the start of from's day to the start of to's day; positive
    // when to lies later.
    std::optional<int> dayDifference(const QDateTime& from, const QDateTime& to) const;

    std::optional<int> month(const QDateTime& date) const; // 1 for the first month
    std::optional<int> dayOfMonth(const QDateTime& date) const;
    std::optional<int> year(const QDateTime& date) const;    // counted across eras
    std::optional<int> weekday(const QDateTime& date) const; // 1 Sunday ... 7 Saturday
    int firstWeekday() const;                                // 1 Sunday ... 7 Saturday

    QString timeZoneId() const;
    QString localeName() const;

private:
    Calendar(std::unique_ptr<icu::Calendar> calendar, QString localeName);

    std::unique_ptr<icu::Calendar> m_calendar;
    QString m_localeName;
};
