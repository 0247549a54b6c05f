/*
 * Checks how the desktop's theme and motion settings are read from a settings portal and followed
 * afterwards. The first tests need no bus: they map raw values to themes and feed values in
 * directly. The others start a private dbus-daemon, serve a FakePortal on one connection and give
 * the tested object another. Portal and client share the test's thread, so requests are answered
 * only while the event loop runs, and each test must wait on a signal or a round trip before it
 * looks at a result.
 */
#include "ui/system_appearance.h"
#include "ui/system_motion.h"

#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SchemeCase {
    const char* name;
    QVariant value;
    Theme expected;
};

class ColorSchemeMapping : public testing::TestWithParam<SchemeCase> {};

TEST_P(ColorSchemeMapping, MapsThePortalValueToATheme)
{
    EXPECT_EQ(SystemAppearance::themeForColorScheme(GetParam().value), GetParam().expected);
}

// Only 1 means dark; other numbers, a wrong type and a missing value fall back to light.
// WrappedTwice has the shape that the portal's Read method returns, a variant inside a variant,
// and must be unwrapped down to the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorSchemeMapping,
    testing::Values(SchemeCase{"NoPreference", QVariant(0u), Theme::light},
                    SchemeCase{"PreferDark", QVariant(1u), Theme::dark},
                    SchemeCase{"PreferLight", QVariant(2u), Theme::light},
                    SchemeCase{"WrappedTwice", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))),
                               Theme::dark},
                    SchemeCase{"UnknownNumber", QVariant(7u), Theme::light},
                    SchemeCase{"NotANumber", QVariant(QStringLiteral("dark")), Theme::light},
                    SchemeCase{"Missing", QVariant(), Theme::light}),
    [](const testing::TestParamInfo<SchemeCase>& info) { return std::string(info.param.name); });

TEST(SystemAppearance, WithoutAPortalTheDesktopIsLightAndChangesAreAnnouncedOnce)
{
    // No connection was opened under this name, so nothing answers and the values applied below
    // are the only input.
    SystemAppearance appearance(QDBusConnection(QStringLiteral("no bus")), SystemAppearance::Portal{});
    EXPECT_EQ(appearance.theme(), Theme::light);
    QSignalSpy changes(&appearance, &SystemAppearance::themeChanged);
    appearance.applyColorScheme(1u);
    // Repeating a value changes nothing, so the three calls make two signals: dark, then light.
    appearance.applyColorScheme(1u);
    appearance.applyColorScheme(2u);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].value<Theme>(), Theme::dark);
    EXPECT_EQ(changes[1][0].value<Theme>(), Theme::light);
}

// The settings part of a desktop portal, served on a private bus.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Answers the key color-scheme for whatever group is asked; the group given to change goes
    // into the signal alone.
    uint scheme = 0;
    // Set to false, ReadOne is refused as an unknown method, which leaves Read as the way to the
    // settings.
    bool hasReadOne = true;
    // Settings beside the colour scheme, by group and key.
    QHash<std::pair<QString, QString>, QVariant> others;

    void change(const QString& group, uint value)
    {
        scheme = value;
        Q_EMIT SettingChanged(group, QStringLiteral("color-scheme"), QDBusVariant(value));
    }
    void change(const QString& group, const QString& key, const QVariant& value)
    {
        // Stored before the signal goes out, so that a client reading back in response gets the
        // new value.
        others.insert({group, key}, value);
        Q_EMIT SettingChanged(group, key, QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        // Once an error reply is sent, QtDBus ignores what the slot returns.
        if (!hasReadOne)
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
        return QDBusVariant(value(group, key));
    }
    // Wraps the value once more than ReadOne does, so a client has to unwrap both layers.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value(group, key))));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    // As a portal does, a setting it does not have is refused.
    QVariant value(const QString& group, const QString& key)
    {
        if (key == QStringLiteral("color-scheme"))
            return scheme;
        // QHash gives an invalid QVariant for an unknown key, which marks the setting as one the
        // portal does not have.
        const QVariant found = others.value({group, key});
        if (!found.isValid())
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
        // The 0 is a filler: the caller has already been sent the error, but a QDBusVariant needs
        // a valid value inside.
        return found.isValid() ? found : QVariant(0u);
    }
};

// A bus of the test's own, so the test needs neither a session bus nor a portal.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override
    {
        // With --nofork the daemon stays this process's child, so TearDown can kill it;
        // --print-address=1 writes the bus address to standard output, where it is read below.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000))
            GTEST_SKIP() << "dbus-daemon is not available";
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        // Two separate connections make the calls travel over the bus, as between two programs.
        portalBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("portal")));
        clientBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, QStringLiteral("client")));
        ASSERT_TRUE(portalBus_->isConnected());
        ASSERT_TRUE(clientBus_->isConnected());
        ASSERT_TRUE(portalBus_->registerObject(where_.path, &portal_,
                                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        // The connection's unique bus name is enough to reach the portal, so no well-known name
        // has to be claimed. The path stays the default one.
        where_.service = portalBus_->baseService();
    }

    // Runs after a skipped SetUp as well, when both connection pointers are still null.
    void TearDown() override
    {
        portalBus_.reset();
        clientBus_.reset();
        // Qt keeps connections by name, and the next test opens the same two names on a new
        // daemon, so the old ones must be dropped here.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon_.kill();
        daemon_.waitForFinished();
    }

    // A call to the default portal on the client's connection: its answer
    // comes after the answers to every call sent there before it.
    bool roundTripToTheDefaultPortal() const
    {
        const SystemAppearance::Portal absent;
        QDBusPendingCallWatcher watcher(clientBus_->asyncCall(QDBusMessage::createMethodCall(
            absent.service, absent.path, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("ReadOne"))));
        bool answered = false;
        // The watcher finishes on an error as well as on a reply; that an answer came is all that
        // counts.
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&answered] { answered = true; });
        return waitUntil([&answered] { return answered; });
    }

    QProcess daemon_;
    QString address_;
    FakePortal portal_;
    SystemAppearance::Portal where_;
    std::unique_ptr<QDBusConnection> portalBus_;
    std::unique_ptr<QDBusConnection> clientBus_;
};

TEST_F(PrivateBus, ReadsTheSchemeAtStartAndFollowsItsChanges)
{
    // Set before the client exists, so its first read already finds dark.
    portal_.scheme = 1;
    SystemAppearance appearance(*clientBus_, where_);
    QSignalSpy changes(&appearance, &SystemAppearance::themeChanged);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(appearance.theme(), Theme::dark);

    portal_.change(QStringLiteral("org.freedesktop.appearance"), 2);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(appearance.theme(), Theme::light);

    // Another group's setting of the same name is not the colour scheme.
    portal_.change(QStringLiteral("org.example.other"), 1);
    portal_.change(QStringLiteral("org.freedesktop.appearance"), 1);
    ASSERT_TRUE(changes.wait(5000));
    // Dark from the first read, then light, then dark again.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(appearance.theme(), Theme::dark);
}

TEST_F(PrivateBus, AnOlderPortalWithoutReadOneIsReadThroughRead)
{
    portal_.scheme = 1;
    portal_.hasReadOne = false;
    SystemAppearance appearance(*clientBus_, where_);
    QSignalSpy changes(&appearance, &SystemAppearance::themeChanged);
    // The theme can only arrive through Read here, whose answer is wrapped twice.
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(appearance.theme(), Theme::dark);
}

TEST_F(PrivateBus, MotionFollowsGnomesAnimationsAndKdesAnimationSpeed)
{
    const QString gnome = QStringLiteral("org.gnome.desktop.interface");
    const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
    // GNOME's switch is off before the first read, so motion starts out reduced without any change
    // signal from the portal.
    portal_.others.insert({gnome, QStringLiteral("enable-animations")}, false);
    SystemMotion motion(*clientBus_, where_);
    QSignalSpy changes(&motion, &SystemMotion::motionChanged);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(motion.motion(), Motion::reduced);

    portal_.change(gnome, QStringLiteral("enable-animations"), true);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(motion.motion(), Motion::full);

    // KDE's speed factor of 0 turns animations off; any other speed leaves them.
    portal_.change(kde, QStringLiteral("AnimationDurationFactor"), 0.5);
    portal_.change(kde, QStringLiteral("AnimationDurationFactor"), 0.0);
    // GNOME's switch is still on at this point, so KDE's 0 alone is enough to reduce motion.
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(motion.motion(), Motion::reduced);
}

TEST_F(PrivateBus, WithoutEitherSettingMotionIsFull)
{
    SystemMotion motion(*clientBus_, where_);
    // The colour scheme, asked after, answers after the motion settings were
    // refused: the barrier.
    SystemAppearance appearance(*clientBus_, where_);
    // Early enough although the client exists already, since the fake portal answers only once the
    // wait below runs the event loop. The value must not mean light: that is the starting theme,
    // and no signal would come.
    portal_.scheme = 1;
    QSignalSpy themes(&appearance, &SystemAppearance::themeChanged);
    ASSERT_TRUE(themes.wait(5000));
    EXPECT_EQ(motion.motion(), Motion::full);
}

TEST_F(PrivateBus, NoPortalOnTheBusLeavesTheDesktopLight)
{
    // The fake portal is on this bus, but under its unique name, so the default address does not
    // reach it.
    SystemAppearance appearance(*clientBus_, SystemAppearance::Portal{});
    QSignalSpy changes(&appearance, &SystemAppearance::themeChanged);
    // The setting is asked twice, by ReadOne and then by Read, and refused
    // both times: a round trip after each is answered after its refusal.
    ASSERT_TRUE(roundTripToTheDefaultPortal());
    ASSERT_TRUE(roundTripToTheDefaultPortal());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(appearance.theme(), Theme::light);
}

} // namespace

#include "system_appearance_test.moc"
