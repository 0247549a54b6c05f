#pragma once

#include <QString>

#include <optional>

// The desktop's own switch for an app's notifications, where the desktop has
// one: GNOME keeps it in its settings as "enable" of
// org.gnome.desktop.notifications.application, under a path named after the
// app's desktop id, and its notification settings turn it off for an app the
// user silenced. Read with the desktop's `gsettings`, so it blocks: run it off
// the interface thread.
namespace DesktopNotificationSwitch {

// The app's desktop id, as its desktop entry and its notifications name it.
inline const QString appDesktopID = QStringLiteral("com.brindlecove.Tavrin");

// "/org/gnome/desktop/notifications/application/<id>/", the id in lower case
// with every character other than a letter or digit a "-", as GNOME names it.
QString settingsPath(const QString& desktopID);

// False when the desktop turned the app's notifications off, true when it
// lets them through; none where it says nothing (no gsettings, no such
// schema, no answer in time).
std::optional<bool> enabled(const QString& desktopID);

} // namespace DesktopNotificationSwitch
