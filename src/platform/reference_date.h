#pragma once

#include <QDateTime>

// Dates kept as numbers count seconds from the reference date 2001-01-01
// 00:00:00 UTC, so stored files and synced values match the other clients.
namespace ReferenceDate {

// Seconds from the reference date to `date`, with the milliseconds as a fraction.
double seconds(const QDateTime& date);

// The UTC date `seconds` after the reference date, to the nearest millisecond.
// A number that is not finite or lies outside the range of dates gives an
// invalid QDateTime.
QDateTime date(double seconds);

} // namespace ReferenceDate
