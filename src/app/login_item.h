#pragma once

#include "platform/file_error.h"

#include <QString>
#include <QStringList>

#include <expected>

// Starting Tavrin when the user logs in, through an XDG autostart entry. The
// entry starts the app with one marker argument, so a start at login can be
// told from one by the user.
namespace LoginItem {

inline constexpr auto launchArgument = "--at-login";

// "com.brindlecove.Tavrin.desktop" in the autostart folder of the user's config
// home.
QString entryPath();

bool isEnabled();

// Writes the entry for `executable`, or removes it.
std::expected<void, FileError> setEnabled(bool enabled, const QString& executable);

// Whether this process was started by the autostart entry.
bool launchedAtLogin(const QStringList& arguments);

} // namespace LoginItem
