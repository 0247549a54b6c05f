#include "platform/log_ring.h"
#include "platform/notifier.h"

#include "support/notification_server_stand_in.h"
#include "support/wait_until.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A notifier on the test's own D-Bus session, beside a notification server
// on a connection of its own.
class NotifierTest : public testing::Test {
protected:
    NotifierTest() : notifier(QDBusConnection::sessionBus())
    {
        LogRing::install();
        QObject::connect(&notifier, &Notifier::opened, &notifier,
                         [this](const NotificationDestination& destination) { opened.append(destination); });
    }

    // Waits until the server shows `count` notifications.
    bool shows(NotificationServerStandIn& server, qsizetype count)
    {
        return waitUntil([&] { return server.shown().size() == count; });
    }

    Notifier notifier;
    QList<NotificationDestination> opened;
};

TEST_F(NotifierTest, AClickOpensTheDestinationKeptForItsId)
{
    NotificationServerStandIn server;
    ASSERT_TRUE(server.isRunning());
    const QUuid project = QUuid::createUuid();
    notifier.post(u"Deploy finished"_s, u"main at abc1234"_s, NotificationDestination::toProject(project));
    notifier.post(u"Deploy finished"_s, u"main at abc1234"_s, NotificationDestination::toCheckout(u"/src/app"_s));
    notifier.post(u"Plain"_s, u"No destination"_s);
    ASSERT_TRUE(shows(server, 3));

    const auto& shown = server.shown();
    // The same title and body twice make two notifications, neither replacing the other.
    EXPECT_NE(shown[0].id, shown[1].id);
    EXPECT_EQ(shown[0].appName, u"Tavrin"_s);
    EXPECT_EQ(shown[0].summary, u"Deploy finished"_s);
    EXPECT_EQ(shown[0].body, u"main at abc1234"_s);
    EXPECT_EQ(shown[0].actions, (QStringList{u"default"_s, u"Open"_s}));
    EXPECT_TRUE(shown[2].actions.isEmpty());

    server.click(shown[1].id);
    ASSERT_TRUE(waitUntil([this] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], NotificationDestination::toCheckout(u"/src/app"_s));

    // One without a destination opens nothing; a second click on one already
    // clicked (and so closed) neither. The click after is the barrier.
    server.click(shown[2].id);
    server.click(shown[1].id);
    server.click(shown[0].id);
    ASSERT_TRUE(waitUntil([this] { return opened.size() == 2; }));
    EXPECT_EQ(opened[1], NotificationDestination::toProject(project));
}

TEST_F(NotifierTest, OnlyTheServerItselfCanClick)
{
    NotificationServerStandIn server;
    ASSERT_TRUE(server.isRunning());
    const QUuid project = QUuid::createUuid();
    notifier.post(u"Ready for review"_s, u"#12"_s, NotificationDestination::toChange(project, u"PR_kwDOA"_s));
    notifier.post(u"Needs you"_s, u"The agent asks"_s, NotificationDestination::toCheckout(u"/src/app"_s));
    ASSERT_TRUE(shows(server, 2));

    // Another program on the bus sends the server's signal for the first
    // notification; its next call returning means the bus has passed it on.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"another-program"_s);
    QDBusMessage forged = QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                                     u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
    forged << server.shown()[0].id << u"default"_s;
    ASSERT_TRUE(other.send(forged));
    other.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                              u"org.freedesktop.DBus"_s, u"GetId"_s));
    QDBusConnection::disconnectFromBus(other.name());
    // The server itself for an id it never gave, then for the second.
    server.click(server.shown()[1].id + 100);
    server.click(server.shown()[1].id);

    ASSERT_TRUE(waitUntil([this] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList{NotificationDestination::toCheckout(u"/src/app"_s)});
}

TEST_F(NotifierTest, ServerWithoutActionsGetsNone)
{
    NotificationServerStandIn server(NotificationServerStandIn::Actions::none);
    ASSERT_TRUE(server.isRunning());
    notifier.post(u"GitHub — major outage"_s, u"Partial System Outage"_s, NotificationDestination::toServices());
    ASSERT_TRUE(shows(server, 1));
    EXPECT_TRUE(server.shown()[0].actions.isEmpty());
}

TEST_F(NotifierTest, WithoutAServerItLogsOnceAndGoesOn)
{
    QStringList dropped;
    QObject::connect(&notifier, &Notifier::dropped, &notifier,
                     [&dropped](const QString& title) { dropped.append(title); });
    const auto told = [] {
        qsizetype count = 0;
        for (const LogRing::Line& line : LogRing::lines())
            count +=
                line.category == u"notify"_s && line.message.startsWith(u"Notifications: no notification service"_s);
        return count;
    };
    const qsizetype before = told();
    notifier.post(u"First"_s, QString());
    ASSERT_TRUE(waitUntil([&] { return dropped.size() == 1; }));
    notifier.post(u"Second"_s, QString());
    ASSERT_TRUE(waitUntil([&] { return dropped.size() == 2; }));
    EXPECT_EQ(told() - before, 1);

    // A server that starts later gets the next post.
    NotificationServerStandIn server;
    ASSERT_TRUE(server.isRunning());
    notifier.post(u"Third"_s, QString());
    ASSERT_TRUE(shows(server, 1));
    EXPECT_EQ(server.shown()[0].summary, u"Third"_s);
}

} // namespace
