/*
 * Plays logind on a private dbus-daemon. start() launches the daemon, connects and takes the
 * service name and object path; Inhibit calls then arrive as slots, and announce() signals over
 * the same named connection. Each lock adds a pipe's read end to the list that lockHeld() polls
 * and the destructor closes.
 */
#include "support/logind_stand_in.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString connectionName = u"logind-stand-in"_s;

} // namespace

LogindStandIn::~LogindStandIn()
{
    for (int fd : m_readEnds)
        ::close(fd);
    if (m_connected)
        QDBusConnection::disconnectFromBus(connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

std::expected<QString, QString> LogindStandIn::start()
{
    // The daemon prints its address on standard output, so the first output also shows that it is
    // up. Without forking it stays the QProcess's own child, which the destructor can kill.
    m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (!m_daemon.waitForReadyRead(10000))
        return std::unexpected(u"dbus-daemon did not start"_s);
    const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    // Set before the check, so the destructor also removes a connection that failed.
    m_connected = true;
    if (!bus.isConnected())
        return std::unexpected(u"the private bus took no connection"_s);
    if (!bus.registerService(u"org.freedesktop.login1"_s) ||
        !bus.registerObject(u"/org/freedesktop/login1"_s, this, QDBusConnection::ExportAllSlots))
        return std::unexpected(u"logind's name or object could not be taken"_s);
    return address;
}

bool LogindStandIn::announce(bool sleeping) const
{
    QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
                                                     u"PrepareForSleep"_s);
    signal << sleeping;
    return QDBusConnection(connectionName).send(signal);
}

bool LogindStandIn::lockHeld(int index) const
{
    pollfd watched{m_readEnds.at(index), POLLIN, 0};
    // The zero timeout makes this a look without waiting.
    return ::poll(&watched, 1, 0) == 0; // a closed writer makes the read end readable (EOF)
}

QDBusUnixFileDescriptor LogindStandIn::Inhibit(const QString& what, const QString& who, const QString& why,
                                               const QString& mode)
{
    inhibitCalls.append({what, who, why, mode});
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    m_readEnds.append(ends[0]);
    // The original must be closed here: left open, it would keep the pipe's writer alive and
    // lockHeld() would stay true.
    QDBusUnixFileDescriptor lock(ends[1]); // a duplicate travels to the caller
    ::close(ends[1]);
    return lock;
}

#include "moc_logind_stand_in.cpp"
