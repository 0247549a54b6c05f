/*
 * Tries a fixed list of settings programs in order, and starts the first one found as a detached
 * process with the arguments that lead to its notification page.
 */
#include "platform/notification_settings.h"

#include "platform/process_launch.h"

#include <QStandardPaths>

namespace NotificationSettings {

std::optional<Command> find()
{
    const Command known[] = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
        {QStringLiteral("xfce4-notifyd-config"), {}},
    };
    for (const Command& command : known) {
        const QString program = QStandardPaths::findExecutable(command.program);
        // The full path found is returned in place of the bare name, so `open` starts the very
        // program that was looked up.
        if (!program.isEmpty())
            return Command{program, command.arguments};
    }
    return std::nullopt;
}

bool open()
{
    const std::optional<Command> command = find();
    return command && Tools::startDetached({.program = command->program, .arguments = command->arguments});
}

} // namespace NotificationSettings
