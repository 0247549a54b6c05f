#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <expected>

class XvfbDisplay;

// The desktop's own notification daemon (dunst) on the test's session bus,
// drawing its notifications on an X display as it does on a desktop. What it
// was asked to show is read back from the notifications it prints; a click
// is the pointer's, on the daemon's window, as a person clicks.
class NotificationDaemon {
public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        // The keys of the actions it offers.
        QStringList actions;
    };

    NotificationDaemon() = default;
    ~NotificationDaemon();
    NotificationDaemon(const NotificationDaemon&) = delete;
    NotificationDaemon& operator=(const NotificationDaemon&) = delete;

    // Starts the daemon on `display` and returns once it holds the
    // notification service's name; the error says what was missing or failed.
    // It keeps every notification until it is clicked, and a click runs the
    // notification's default action and closes it, as desktops set it up.
    std::expected<void, QString> start(const XvfbDisplay& display);
    // Every notification it was asked to show so far, oldest first.
    QList<Shown> shown();
    // Clicks the notification on screen, once exactly one is, and returns
    // once the click has closed it; what went wrong when one never showed
    // alone or the click did not take.
    std::expected<void, QString> clickTheOneOnScreen();

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcessEnvironment m_environment;
    QByteArray m_printed;
};
