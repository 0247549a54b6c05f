#include "real_window.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QScopeGuard>

namespace {

// The tray host's half of the StatusNotifierItem protocol: the watcher that
// items register with. Under Xvfb no desktop offers one, so the test does.
class StandInWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item names its bus name or its object path; either way the
        // sender is the bus name to call back.
        m_items.append(service.startsWith(u'/') ? message.service() : service);
        Q_EMIT StatusNotifierItemRegistered(m_items.constLast());
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

// One item of a com.canonical.dbusmenu layout.
struct MenuItem {
    int id = 0;
    QVariantMap properties;
    QList<MenuItem> children;
};

MenuItem readMenuItem(const QDBusArgument& argument)
{
    MenuItem item;
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children.append(readMenuItem(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return item;
}

std::optional<int> findItem(const MenuItem& item, const QString& label)
{
    if (item.properties.value(u"label"_s).toString() == label)
        return item.id;
    for (const MenuItem& child : item.children)
        if (const auto found = findItem(child, label))
            return found;
    return std::nullopt;
}

TEST_F(RealWindow, StartsTheClockFromTheTrayMenu)
{
    // Ended when the test ends; the app is killed in the tear-down, after it.
    QProcess bus;
    const auto endBus = qScopeGuard([&bus] {
        bus.terminate();
        bus.waitForFinished(10'000);
    });
    ASSERT_FALSE(QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty()) << "dbus-daemon is missing";
    // A private session bus for the app and the stand-in tray host.
    bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QByteArray address;
    ASSERT_TRUE(waitUntil([&] {
        address += bus.readAllStandardOutput();
        return address.contains('\n') || bus.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(address.contains('\n')) << "dbus-daemon did not start";
    const QString busAddress = QString::fromUtf8(address.trimmed());
    QDBusConnection hostBus = QDBusConnection::connectToBus(busAddress, u"clock-tray-host"_s);
    ASSERT_TRUE(hostBus.isConnected()) << hostBus.lastError().message().toStdString();
    StandInWatcher watcher;
    ASSERT_TRUE(hostBus.registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                           QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(hostBus.registerService(u"org.kde.StatusNotifierWatcher"_s));

    m_app = std::make_unique<QProcess>();
    QProcessEnvironment env = xEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress);
    m_app->setProcessEnvironment(env);
    m_app->start(QStringLiteral(TAVRIN_EXECUTABLE), {});
    ASSERT_TRUE(waitUntil([&] { return !watcher.items().isEmpty() || m_app->state() == QProcess::NotRunning; }))
        << "the tray clock never registered";
    ASSERT_FALSE(watcher.items().isEmpty()) << m_app->readAllStandardError().constData();
    ASSERT_TRUE(seeded());
    const QString project = QString::fromUtf8(
        store(u"select name from Project where stage != 'done' order by name limit 1"_s).value_or("").trimmed());
    ASSERT_FALSE(project.isEmpty());

    const QString item = watcher.items().constFirst();
    QDBusInterface tray(item, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s, hostBus);
    const auto menuPath = tray.property("Menu").value<QDBusObjectPath>();
    ASSERT_FALSE(menuPath.path().isEmpty()) << "the tray item offers no menu";

    // A click on the item in a tray along the bottom of the screen opens the
    // clock panel beside it. The tray says only that it was clicked, so the
    // pointer tells where the item is.
    const QPoint trayItem(1500, screenSize().height() - 14);
    ASSERT_TRUE(xdotool({u"mousemove"_s, QString::number(trayItem.x()), QString::number(trayItem.y())}));
    const QStringList before = shownWindows();
    const QDBusMessage activated = tray.call(u"Activate"_s, trayItem.x(), trayItem.y());
    ASSERT_NE(activated.type(), QDBusMessage::ErrorMessage) << activated.errorMessage().toStdString();
    QString panel;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& window : shownWindows())
            if (!before.contains(window))
                panel = window;
        return !panel.isEmpty();
    })) << "no clock panel opened";
    const QRect screenRect(QPoint(), screenSize());
    const QRect opened = windowGeometryOf(panel);
    EXPECT_TRUE(screenRect.contains(opened)) << "the panel opened off the screen";
    EXPECT_FALSE(opened.contains(trayItem)) << "the panel covers its tray item";

    // The menu lists the projects once the seeded bench is read.
    const QString label = u"Start the Clock on "_s + project;
    std::optional<int> start;
    ASSERT_TRUE(waitUntil([&] {
        // A tray host asks the menu to get ready before it reads it.
        QDBusMessage ready =
            QDBusMessage::createMethodCall(item, menuPath.path(), u"com.canonical.dbusmenu"_s, u"AboutToShow"_s);
        ready << 0;
        hostBus.call(ready);
        QDBusMessage call =
            QDBusMessage::createMethodCall(item, menuPath.path(), u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = hostBus.call(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return false;
        start = findItem(readMenuItem(reply.arguments().at(1).value<QDBusArgument>()), label);
        return start.has_value();
    })) << "no menu item reads "
        << label.toStdString();

    QDBusMessage click = QDBusMessage::createMethodCall(item, menuPath.path(), u"com.canonical.dbusmenu"_s, u"Event"_s);
    click << *start << u"clicked"_s << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
    const QDBusMessage clicked = hostBus.call(click);
    ASSERT_NE(clicked.type(), QDBusMessage::ErrorMessage) << clicked.errorMessage().toStdString();

    const auto running = [&] {
        return store(u"select count(*) from TimeSession s join TimeEntry e on s.entry = e.rowid "
                     "where s.\"end\" is null and e.projectName = '"_s +
                     QString(project).replace(u'\'', u"''"_s) + u"'"_s)
            .value_or("")
            .trimmed();
    };
    EXPECT_TRUE(waitUntil([&] { return running() == "1"; })) << "no run of " << project.toStdString() << " is open";

    // The running clock makes the panel taller; it stays on the screen and
    // off its tray item.
    QRect grown;
    EXPECT_TRUE(waitUntil([&] {
        grown = windowGeometryOf(panel);
        return grown.height() > opened.height() && screenRect.contains(grown) && !grown.contains(trayItem);
    })) << "the panel grew from " << opened.height() << " to " << grown.height() << " px at y " << grown.y();
}

} // namespace

#include "real_window_clock_test.moc"
