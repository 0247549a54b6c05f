#pragma once

#include "platform/file_error.h"

#include <QString>

#include <expected>
#include <optional>

// The desktop's default applications of content types, as the freedesktop
// MIME applications lists hold them ("mimeapps.list" in the user's config
// folder, then the system's config folders, then the "applications" folders
// of the data folders). An application is named by its desktop file id, such
// as "org.gnome.TextEditor.desktop".
namespace DefaultApps {

// The id of the application that opens the type: the first application of the
// type's "Default Applications" entry, list by list in their order, whose
// desktop file is installed; none when no list names one.
std::optional<QString> defaultFor(const QString& mimeType);

// Makes the application the type's default in the user's own list, before any
// other it named; every other line of the list stays as it was. Written whole
// and atomically.
std::expected<void, FileError> setDefault(const QString& mimeType, const QString& desktopId);

// The installed desktop file of the id, in the data folders' order; none when
// none is installed.
std::optional<QString> desktopFile(const QString& desktopId);

// The application's name from its desktop file; the id without ".desktop" when
// it has no file or no name.
QString displayName(const QString& desktopId);

// The user's own list, which setDefault writes.
QString userListPath();

} // namespace DefaultApps
