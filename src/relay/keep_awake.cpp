#include "relay/keep_awake.h"

#include "platform/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>

namespace MacLink {

namespace {

QByteArray supplyField(const QString& folder, const char* field)
{
    QFile file(folder + u'/' + QLatin1String(field));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

KeepAwake::KeepAwake(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    // Unplugging lets the computer sleep within a minute; plugging in keeps
    // it awake again as soon.
    m_powerCheck.setInterval(std::chrono::minutes(1));
    connect(&m_powerCheck, &QTimer::timeout, this, &KeepAwake::apply);
}

KeepAwake::~KeepAwake() = default;

bool KeepAwake::isOnMains(const QString& supplies)
{
    bool anyMains = false;
    for (const QString& name : QDir(supplies).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString folder = supplies + u'/' + name;
        if (supplyField(folder, "type") != "Mains")
            continue;
        anyMains = true;
        if (supplyField(folder, "online") == "1")
            return true;
    }
    return !anyMains;
}

void KeepAwake::setWanted(bool wanted)
{
    m_wanted = wanted;
    if (wanted)
        m_powerCheck.start();
    else
        m_powerCheck.stop();
    apply();
}

void KeepAwake::apply()
{
    if (m_wanted && m_setup.onMains())
        take();
    else
        release();
}

void KeepAwake::take()
{
    if (isHeld() || m_asking)
        return;
    m_asking = true;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(m_setup.service, QStringLiteral("/org/freedesktop/login1"),
                                                          QStringLiteral("org.freedesktop.login1.Manager"),
                                                          QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep:idle") << QStringLiteral("Tavrin")
            << QStringLiteral("Tavrin is keeping this computer reachable from your phone") << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(m_setup.bus.asyncCall(inhibit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            if (!std::exchange(m_loggedMissing, true))
                qCInfo(lcRelay, "Relay can't keep this computer awake: %s", qUtf8Printable(reply.error().message()));
            return;
        }
        m_lock = reply.value();
        // Wanted no more while logind answered: the lock goes at once.
        apply();
    });
}

void KeepAwake::release()
{
    if (!isHeld())
        return;
    // Closing the descriptor is what releases logind's lock.
    m_lock = QDBusUnixFileDescriptor();
}

} // namespace MacLink

#include "moc_keep_awake.cpp"
