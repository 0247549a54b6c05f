#include "clock_fixture.h"

#include "support/wait_until.h"
#include "time/sleep_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// Stands in for logind on a private bus: hands out delay locks as the write end
// of a pipe and keeps the read end, so the test sees a lock released when the
// read end reports the other side closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override
    {
        for (int fd : readEnds)
            ::close(fd);
    }

    QList<QStringList> inhibitCalls;
    QList<int> readEnds;

    bool lockHeld(int index) const
    {
        pollfd watched{readEnds.at(index), POLLIN, 0};
        return ::poll(&watched, 1, 0) == 0; // a closed writer makes the read end readable (EOF)
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        inhibitCalls.append({what, who, why, mode});
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        readEnds.append(ends[0]);
        QDBusUnixFileDescriptor lock(ends[1]); // a duplicate travels to the caller
        ::close(ends[1]);
        return lock;
    }
};

class SleepWatchTest : public ClockTest {
protected:
    QProcess daemon;
    FakeLogind logind;
    std::optional<QDBusConnection> logindBus;

    void SetUp() override
    {
        daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        ASSERT_TRUE(daemon.waitForReadyRead(10000)) << "dbus-daemon did not start";
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The watch listens on the system bus, which this test process has not
        // opened before: point it at the private bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        logindBus = QDBusConnection::connectToBus(address, u"fake-logind"_s);
        ASSERT_TRUE(logindBus->isConnected());
        ASSERT_TRUE(logindBus->registerService(u"org.freedesktop.login1"_s));
        ASSERT_TRUE(logindBus->registerObject(u"/org/freedesktop/login1"_s, &logind, QDBusConnection::ExportAllSlots));
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(u"fake-logind"_s);
        daemon.kill();
        daemon.waitForFinished();
    }

    void announce(bool sleeping)
    {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s,
                                                         u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
        signal << sleeping;
        ASSERT_TRUE(logindBus->send(signal));
    }
};

TEST_F(SleepWatchTest, LogindsSleepNoticePausesTheClockUnderADelayLock)
{
    SleepWatch watch;
    int woke = 0;
    QObject::connect(&watch, &SleepWatch::woke, [&woke] { ++woke; });
    ASSERT_TRUE(watch.listenToLogind());
    keeper = makeKeeper(&watch);
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitCalls.size() == 1; }));
    EXPECT_EQ(logind.inhibitCalls.constFirst().constFirst(), u"sleep"_s);
    EXPECT_EQ(logind.inhibitCalls.constFirst().constLast(), u"delay"_s);
    EXPECT_TRUE(logind.lockHeld(0));

    keeper->start(*addProject(u"Kiln"_s));
    advance(600);
    announce(true);
    ASSERT_TRUE(waitUntil([&] { return keeper->pausedBySleep() != nullptr; }));
    EXPECT_EQ(keeper->runningSession(), nullptr);
    EXPECT_FALSE(context->hasChanges()) << "the closed run is saved before the system may sleep";
    EXPECT_TRUE(waitUntil([&] { return !logind.lockHeld(0); })) << "the lock is let go once the clock has stopped";
    EXPECT_EQ(woke, 0);

    announce(false);
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitCalls.size() == 2; })) << "waking takes the lock again";
    EXPECT_TRUE(waitUntil([&] { return logind.lockHeld(1); }));
    EXPECT_EQ(woke, 1) << "those who reconnect after a sleep are told";
    EXPECT_EQ(keeper->runningSession(), nullptr) << "waking starts nothing";
}

} // namespace

#include "sleep_watch_test.moc"
