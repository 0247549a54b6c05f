#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own page of notification settings, where a settings program
// that has one is installed: GNOME's, KDE's, then Xfce's.
namespace NotificationSettings {

struct Command {
    QString program;
    QStringList arguments;
};

// The first such program found on the PATH; none when none is.
std::optional<Command> find();

// Starts the program on its own; false when there is none or it did not start.
bool open();

} // namespace NotificationSettings
