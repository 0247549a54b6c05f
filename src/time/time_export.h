#pragma once

#include "platform/file_error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <expected>

class Calendar;
class TimeEntry;

// Time entries as a comma-separated file: a header line and one line per entry
// (project, start, hours, note), oldest first, UTF-8 without a byte-order mark,
// every line ending in a line feed.
namespace TimeExport {

// Starts are written in the calendar's time zone.
QString csv(const QList<TimeEntry*>& entries, const QDateTime& now, const Calendar& calendar);

// A field quoted when it holds a comma, a double quote, a line feed or a
// carriage return, with inner quotes doubled. A field that a spreadsheet would
// read as a formula (it starts with =, +, -, @, a tab or a carriage return)
// gets a leading apostrophe first, and so does every part after a comma, a
// semicolon, a tab or a line break that starts with =, +, -, or @: many
// locales' spreadsheets split on semicolons or tabs, or ignore the quotes, and
// each part they split off becomes a cell of its own. Opening the file never
// runs what a note or a name holds.
QString field(const QString& text);

// "yyyy-MM-dd HH:mm:ss" in the zone: the start column, and the start the time
// log's rows show.
QString startText(const QDateTime& date, const QTimeZone& zone);
QTimeZone zoneOf(const Calendar& calendar);

// Replaces the file at the path with the text in one step: an existing file
// stays as it was when the write fails.
std::expected<void, FileError> write(const QString& path, const QString& text);

} // namespace TimeExport
