#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates as ISO 8601 internet date-time text in UTC with the zone written "Z".
// An invalid date gives an empty text.

// Whole seconds, as in 2025-03-01T09:30:00Z (milliseconds are dropped).
QString isoSeconds(const QDateTime& date);

// Exactly three digits of milliseconds, as in 2025-03-01T09:30:00.250Z.
QString isoMillis(const QDateTime& date);

// Reads RFC 3339 internet date-time text: a date, "T" (or a space), a time
// with or without a fraction of a second (kept to the millisecond), and the
// zone as "Z" or a numeric offset with a colon. The instant it names comes
// back in UTC; a bare date or any other text gives none.
std::optional<QDateTime> parseInternetDate(const QString& text);
