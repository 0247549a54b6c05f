#pragma once

#include "platform/file_error.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <expected>

// The desktop's list of recently used files and folders: the XBEL file
// "recently-used.xbel" in the user's data folder that the desktop's file
// dialogs and menus read and write too. Tavrin adds what it was handed from
// outside and reads back its own entries for its Open Recent menu. Other
// programs' entries are kept as they were written, byte for byte; the file is
// replaced whole, never left half written.
namespace RecentDocuments {

// Where the list lives: recently-used.xbel in the user's data folder; under
// the test host, a folder of the process's own.
QString standardPath();

// Adds `file` (absolute; a file or a folder) to the list at `list`, or marks
// its entry used again at `now`, as used by Tavrin. A list that is there but
// does not read as XBEL is left alone and the add fails.
std::expected<void, FileError> add(const QString& file, const QString& list = standardPath(),
                                   const QDateTime& now = QDateTime::currentDateTimeUtc());

// Adds `file` as `add` does, used now, on a thread of its own that changes
// lists one after another: the list is synced to the disk, which a busy disk
// makes slow, and the caller's thread goes on meanwhile. A failure is logged
// under `category`. A later `read` or `clear` sees every add asked for before.
void addInBackground(const QString& file, const QLoggingCategory& category, const QString& list = standardPath());

// The files and folders Tavrin used, from the list at `list`, the most
// recently used first, at most `limit`. An unreadable list holds none.
QStringList read(const QString& list = standardPath(), qsizetype limit = 10);

// Takes Tavrin's use out of the list at `list`: an entry only Tavrin used
// goes, one another program used too keeps that program's use.
std::expected<void, FileError> clear(const QString& list = standardPath());

} // namespace RecentDocuments
