#pragma once

#include <QDateTime>
#include <QString>

// Dates as ISO 8601 internet date-time text in UTC with the zone written "Z".
// An invalid date gives an empty text.

// Whole seconds, as in 2025-03-01T09:30:00Z (milliseconds are dropped).
QString isoSeconds(const QDateTime& date);

// Exactly three digits of milliseconds, as in 2025-03-01T09:30:00.250Z.
QString isoMillis(const QDateTime& date);
