#include "platform/desktop_notification_switch.h"

#include "platform/process_runner.h"

#include <QStandardPaths>

#include <chrono>

QString DesktopNotificationSwitch::settingsPath(const QString& desktopID)
{
    QString id;
    for (const QChar character : desktopID.toLower())
        id += character.isLetterOrNumber() && character.unicode() < 0x80 ? character : u'-';
    return QStringLiteral("/org/gnome/desktop/notifications/application/") + id + u'/';
}

std::optional<bool> DesktopNotificationSwitch::enabled(const QString& desktopID)
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return std::nullopt;
    const auto read = Tools::run(
        gsettings, {.arguments = {QStringLiteral("get"),
                                  QStringLiteral("org.gnome.desktop.notifications.application:") + settingsPath(desktopID),
                                  QStringLiteral("enable")},
                    .limit = std::chrono::seconds(5)});
    if (!read || read->status != 0)
        return std::nullopt;
    const QString value = read->stdout.trimmed();
    if (value == u"true")
        return true;
    if (value == u"false")
        return false;
    return std::nullopt;
}
