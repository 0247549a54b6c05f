// Keeping the computer awake for the phone: a logind inhibitor lock taken on
// a stand-in of logind's Inhibit on the test's own bus, held only while the
// relay runs with the setting on and mains power, and let go otherwise.

#include "relay_channel_fixture.h"

#include "relay/keep_awake.h"

#include "support/log_lines.h"
#include "support/wait_until.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

// logind's manager as far as Inhibit goes: each lock is a pipe whose read
// end goes to the caller; the lock is let go when every copy of it is closed.
class Login1StandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~Login1StandIn() override
    {
        for (const int fd : std::as_const(m_kept))
            ::close(fd);
    }

    QStringList asked;

    // How many of the locks handed out are still held by someone.
    int held() const
    {
        int count = 0;
        for (const int fd : m_kept) {
            // Polling the write end tells whether a reader is left. With one, the empty pipe is
            // writable and poll reports POLLOUT; once the last read end is closed it reports
            // POLLERR. The timeout of 0 makes this a glance that never blocks.
            pollfd end{.fd = fd, .events = POLLOUT, .revents = 0};
            if (::poll(&end, 1, 0) == 1 && !(end.revents & POLLERR))
                ++count;
        }
        return count;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        // Noted before the pipe is made, so tests count requests and not just granted locks.
        asked.append(QStringList{what, who, why, mode}.join(u'|'));
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        // Entries stay after a lock is let go, so the length of this list says nothing about how
        // many are held.
        m_kept.append(ends[1]);
        // QDBusUnixFileDescriptor duplicates the descriptor it is given. The original has to be
        // closed here, or a read end would stay open in this process and held() would never fall
        // back to 0.
        QDBusUnixFileDescriptor lock(ends[0]);
        ::close(ends[0]);
        return lock;
    }

private:
    QList<int> m_kept;
};

// logind's stand-in on a bus connection of its own.
struct Login1OnTheBus {
    Login1OnTheBus()
    {
        // Without a bus, registered stays false and the fixtures skip their tests.
        if (!bus.isConnected())
            return;
        registered = bus.registerService(service) &&
                     bus.registerObject(u"/org/freedesktop/login1"_s, &login1, QDBusConnection::ExportAllSlots);
    }
    ~Login1OnTheBus() { QDBusConnection::disconnectFromBus(bus.name()); }

    KeepAwake::Setup setup()
    {
        return {.bus = QDBusConnection::sessionBus(), .service = service, .onMains = [this] { return onMains; }};
    }

    // The process number keeps test processes that share one bus from claiming the same name.
    const QString service = u"org.freedesktop.login1.standin"_s + QString::number(::getpid());
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"login1-stand-in"_s);
    Login1StandIn login1;
    bool registered = false;
    bool onMains = true;
};

class KeepAwakeTest : public testing::Test, protected Login1OnTheBus {
protected:
    void SetUp() override
    {
        if (!bus.isConnected())
            GTEST_SKIP() << "no D-Bus session";
        // A missing bus is a reason to skip, but a bus that refuses the name or the object is a
        // failure.
        ASSERT_TRUE(registered);
    }
};

class KeepAwakeRelay : public RelayOverTheChannel, protected Login1OnTheBus {
protected:
    void SetUp() override
    {
        RelayOverTheChannel::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function alone, so it has
        // to be checked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!bus.isConnected())
            GTEST_SKIP() << "no D-Bus session";
        ASSERT_TRUE(registered);
        startRelay({}, {}, setup());
    }

    // Both sides are compared: what the relay believes and what the pipes show.
    bool heldOnce() const { return relay->keepAwake().isHeld() && login1.held() == 1; }
    bool released() const { return !relay->keepAwake().isHeld() && login1.held() == 0; }
};

} // namespace

TEST_F(KeepAwakeTest, HoldsOneSleepLockWhileWantedOnMainsPower)
{
    KeepAwake awake(setup());
    awake.setWanted(true);
    ASSERT_TRUE(waitUntil([&] { return awake.isHeld() && login1.held() == 1; }));
    // The four arguments of Inhibit joined by bars: what, who, why and mode.
    EXPECT_EQ(login1.asked, QStringList{u"sleep:idle|Tavrin|Tavrin is keeping this computer reachable from your "
                                        "phone|block"_s});
    // Asked again while held: still the one lock.
    awake.setWanted(true);
    EXPECT_EQ(login1.asked.size(), 1);

    awake.setWanted(false);
    EXPECT_FALSE(awake.isHeld());
    // isHeld() changes at once, but the closing of the last copy of the descriptor may show later,
    // so the pipe is polled.
    EXPECT_TRUE(waitUntil([&] { return login1.held() == 0; }));

    // On battery nothing is asked for.
    onMains = false;
    awake.setWanted(true);
    EXPECT_FALSE(awake.isHeld());
    EXPECT_EQ(login1.asked.size(), 1);
}

TEST_F(KeepAwakeTest, ALockThatArrivesWhenNoLongerWantedGoesAtOnce)
{
    KeepAwake awake(setup());
    awake.setWanted(true);
    awake.setWanted(false);
    ASSERT_TRUE(waitUntil([&] { return login1.asked.size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return login1.held() == 0 && !awake.isHeld(); }));
}

TEST_F(KeepAwakeRelay, HoldsTheLockOnlyWhileTheRelayRunsWithTheSettingOn)
{
    // The relay is already running here, but the setting has not been turned on.
    EXPECT_TRUE(released());
    defaults.setBool(DefaultsKeys::relayKeepAwake, true);
    ASSERT_TRUE(waitUntil([&] { return heldOnce(); }));

    // From here one condition at a time is taken away and restored while the others stay, so each
    // release has a single cause.
    defaults.setBool(DefaultsKeys::relayEnabled, false);
    EXPECT_TRUE(waitUntil([&] { return released(); }));
    defaults.setBool(DefaultsKeys::relayEnabled, true);
    ASSERT_TRUE(waitUntil([&] { return heldOnce(); }));

    auth->setPhase({.kind = SupabaseAuth::Phase::Kind::signedOut});
    EXPECT_TRUE(waitUntil([&] { return released(); }));
    auth->setPhase({.kind = SupabaseAuth::Phase::Kind::signedIn, .email = u"ann@example.com"_s});
    ASSERT_TRUE(waitUntil([&] { return heldOnce(); }));

    defaults.setBool(DefaultsKeys::relayKeepAwake, false);
    EXPECT_TRUE(waitUntil([&] { return released(); }));
}

TEST(KeepAwake, WithoutLogindNothingIsHeldAndThatIsLoggedOnce)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session";
    LogLines log;
    const auto complaints = [] {
        return LogLines::lines().filter(u"Relay can't keep this computer awake"_s).size();
    };
    KeepAwake awake({.bus = QDBusConnection::sessionBus(), .service = u"org.freedesktop.login1.nowhere"_s,
                     .onMains = [] { return true; }});
    // Turning it off and on again makes the second round a fresh attempt, whose failure must not
    // add another line to the log.
    for (int round = 0; round < 2; ++round) {
        awake.setWanted(false);
        awake.setWanted(true);
        // The bus answers in order: once a later call is answered, so is the lock's.
        const QDBusPendingCall barrier = QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"GetId"_s));
        QDBusPendingCallWatcher answered(barrier);
        bool done = false;
        QObject::connect(&answered, &QDBusPendingCallWatcher::finished, &answered, [&] { done = true; });
        // Without this wait the checks below could run before the failure was known and pass for
        // the wrong reason.
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    EXPECT_FALSE(awake.isHeld());
    EXPECT_EQ(complaints(), 1);
}

// Only mains adapters that are all offline mean battery power. With no adapter listed the computer
// counts as plugged in, as a desktop would, even if a battery is present.
TEST(KeepAwakePower, MainsPowerIsReadFromTheSupplies)
{
    const struct {
        const char* name;
        QList<std::pair<QByteArray, QByteArray>> supplies; // type, online
        bool onMains;
    } cases[] = {
        {"no supplies", {}, true},
        {"a battery only", {{"Battery", ""}}, true},
        {"plugged in", {{"Battery", ""}, {"Mains", "1"}}, true},
        {"unplugged", {{"Battery", ""}, {"Mains", "0"}}, false},
        {"one of two adapters plugged", {{"Mains", "0"}, {"Mains", "1"}}, true},
    };
    for (const auto& [name, supplies, onMains] : cases) {
        QTemporaryDir folder;
        int index = 0;
        for (const auto& [type, online] : supplies) {
            const QString supply = folder.filePath(u"supply"_s + QString::number(index++));
            QDir().mkpath(supply);
            // Each supply is a folder with one file per property, as under
            // /sys/class/power_supply. A battery's online file holds nothing but the line break
            // here.
            for (const auto& [field, value] : {std::pair{u"type"_s, type}, std::pair{u"online"_s, online}}) {
                QFile file(supply + u'/' + field);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(value + '\n');
            }
        }
        EXPECT_EQ(KeepAwake::isOnMains(folder.path()), onMains) << name;
    }
}

#include "keep_awake_test.moc"
