#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

// A wall-clock time in an IANA time zone, for tests that pin dates to a place.
// Times inside a daylight-saving gap are not meant to be built with this.
inline QDateTime localTime(const char* zone, int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone));
}

// Zones whose daylight-saving changes the tests lean on.
namespace zones {
inline constexpr const char* berlin = "Europe/Berlin";
inline constexpr const char* newYork = "America/New_York";
// Brazil's clocks jumped from 00:00 to 01:00 on 4 November 2018: that day had no midnight.
inline constexpr const char* saoPaulo = "America/Sao_Paulo";
} // namespace zones
