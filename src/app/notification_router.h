#pragma once

#include "platform/notification_destination.h"

#include <QObject>
#include <QString>

#include <functional>

class AppState;
class Notifier;

// Opens what a clicked notification is about: picks the bench window and
// shows the place the destination names there. The destination comes from
// the notifier's own memory, never from the notification service.
class NotificationRouter : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The state of the window most recently in front, brought forward;
        // with no window open, the state of one about to open.
        std::function<AppState&()> frontState;
        // The state of the window whose code section shows the checkout,
        // brought forward; else as `frontState`.
        std::function<AppState&(const QString& checkout)> stateShowing;
    };

    // Routes every click the notifier reports, while this lives.
    NotificationRouter(Notifier& notifier, Hooks hooks, QObject* parent = nullptr);

    // The window for the destination, then the place in it.
    void open(const NotificationDestination& destination) const;
    // The place in one window: a project's page, a checkout in the code
    // section, a change's review gate over its project, or the stack's
    // services tab.
    static void show(AppState& state, const NotificationDestination& destination);

private:
    Hooks m_hooks;
};
