/*
 * Passes logind's sleep and wake notices on as signals and holds a delay lock in between.
 * Listening subscribes first and then asks for the lock; a sleep notice emits willSleep and drops
 * the lock, and a wake notice asks for a new one before emitting woke.
 */
#include "time/sleep_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

SleepWatch::SleepWatch(QObject* parent) : QObject(parent) {}

bool SleepWatch::listenToLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    if (!bus.connect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(prepareForSleep(bool))))
        return false;
    takeDelayLock();
    return true;
}

void SleepWatch::announceSleep()
{
    // Directly connected handlers have returned once this line ends. A queued handler would run
    // only after the lock is gone.
    Q_EMIT willSleep();
    // Closing the descriptor releases the lock: the handlers are done.
    m_delayLock = QDBusUnixFileDescriptor();
}

void SleepWatch::prepareForSleep(bool sleeping)
{
    if (sleeping) {
        announceSleep();
        return;
    }
    takeDelayLock();
    Q_EMIT woke();
}

void SleepWatch::takeDelayLock()
{
    QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath, logindManager,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Tavrin") << QStringLiteral("Closing the running clock")
         << QStringLiteral("delay");
    // The reply arrives later through the event loop, so the lock isn't held yet when this method
    // returns. An error reply leaves m_delayLock as it was.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        if (reply.isValid())
            m_delayLock = reply.value();
        finished->deleteLater();
    });
}

#include "moc_sleep_watch.cpp"
