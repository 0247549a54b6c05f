#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

// Tells when this computer is about to sleep. On a desktop session the notices
// come from logind's PrepareForSleep signal on the system bus; tests and other
// owners announce a sleep themselves with announceSleep().
//
// While it listens, the watch holds a logind "delay" inhibitor lock, so the
// system waits for the willSleep handlers to finish (they close and save the
// clock's run) before it suspends. The lock is let go once they have run and
// taken again on waking.
class SleepWatch : public QObject {
    Q_OBJECT

public:
    explicit SleepWatch(QObject* parent = nullptr);

    // Starts listening to logind. False when there is no system bus or logind
    // does not answer; the watch then announces nothing on its own.
    bool listenToLogind();

    // Runs every willSleep handler now.
    void announceSleep();

Q_SIGNALS:
    void willSleep();
    // The computer has woken from sleep.
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    void takeDelayLock();

    QDBusUnixFileDescriptor m_delayLock;
};
