#include "app/single_instance_guard.h"

#include "app/shell_log.h"
#include "platform/private_folder.h"
#include "platform/test_host.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int connectMilliseconds = 1000;
constexpr std::chrono::milliseconds retryPause{50};

QString guardSystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString SingleInstanceGuard::defaultSocketPath()
{
    // Runs under the test host find each other but never the user's own app.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/com.brindlecove.Tavrin/instance") +
           (TestHost::isRunning() ? QStringLiteral(".testhost") : QString());
}

SingleInstanceGuard::SingleInstanceGuard(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(8);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::accept);
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // The socket goes first, so that whoever takes the lock next finds no
    // socket of this process.
    m_server.close();
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

SingleInstanceGuard::Role SingleInstanceGuard::claim(const QStringList& arguments,
                                                     std::chrono::milliseconds forwardLimit)
{
    const QString folder = QFileInfo(m_socketPath).path();
    if (!makePrivateFolder(folder)) {
        m_refusal = QStringLiteral("Tavrin could not make the folder %1, where it checks that it is not running "
                                   "already, so it does not open your bench.")
                        .arg(folder);
        return Role::refused;
    }
    // The running app may be between taking the lock and listening, or ending
    // after closing its socket: both settle within the limit.
    const QDeadlineTimer deadline(forwardLimit);
    while (true) {
        switch (takeLock()) {
        case Lock::taken:
            if (!listen())
                qCCritical(lcShell, "Could not listen for other starts of Tavrin: %s",
                           qPrintable(m_server.errorString()));
            return Role::running;
        case Lock::failed:
            return Role::refused;
        case Lock::heldElsewhere:
            if (forward(arguments))
                return Role::forwarded;
            break;
        }
        if (deadline.hasExpired())
            break;
        std::this_thread::sleep_for(retryPause);
    }
    m_refusal = QStringLiteral("Another Tavrin is running but does not answer, so this one does not open your bench. "
                               "Quit the other Tavrin, or end it if it does not respond, and start Tavrin again.");
    return Role::refused;
}

SingleInstanceGuard::Lock SingleInstanceGuard::takeLock()
{
    if (m_lockFile < 0) {
        const QByteArray path = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
        // Close-on-exec, so that programs the app starts never hold the lock
        // after the app has ended.
        m_lockFile = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFile < 0) {
            const int error = errno;
            m_refusal = QStringLiteral("Tavrin could not open %1 (%2), which tells whether it is running already, "
                                       "so it does not open your bench.")
                            .arg(QFile::decodeName(path), guardSystemError(error));
            return Lock::failed;
        }
    }
    while (::flock(m_lockFile, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EWOULDBLOCK)
            return Lock::heldElsewhere;
        m_refusal = QStringLiteral("Tavrin could not lock %1.lock (%2), which tells whether it is running already, "
                                   "so it does not open your bench.")
                        .arg(m_socketPath, guardSystemError(error));
        return Lock::failed;
    }
    return Lock::taken;
}

bool SingleInstanceGuard::listen()
{
    // Only the holder of the lock ever listens, so a socket file found here was
    // left by a run that has ended.
    QLocalServer::removeServer(m_socketPath);
    return m_server.listen(m_socketPath);
}

bool SingleInstanceGuard::forward(const QStringList& arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectMilliseconds))
        return false;
    QByteArray message;
    for (const QString& argument : arguments)
        message += argument.toUtf8() + '\n';
    socket.write(message);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(connectMilliseconds))
        return false;
    return true;
}

void SingleInstanceGuard::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() <= maxMessageBytes)
                return;
            qCWarning(lcShell, "Dropped a message from another start of Tavrin: it is too long");
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finish(socket); });
        // A short message may have arrived whole, and the sender gone, already.
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish(socket);
    }
}

void SingleInstanceGuard::finish(QLocalSocket* socket)
{
    socket->disconnect(this);
    socket->deleteLater();
    const QByteArray message = socket->readAll();
    if (message.size() > maxMessageBytes) {
        qCWarning(lcShell, "Dropped a message from another start of Tavrin: it is too long");
        return;
    }
    const QStringList arguments = QString::fromUtf8(message).split(u'\n', Qt::SkipEmptyParts);
    if (arguments.size() > maxItems) {
        qCWarning(lcShell, "Dropped a message from another start of Tavrin: %lld items", qlonglong(arguments.size()));
        return;
    }
    Q_EMIT received(arguments);
}

#include "moc_single_instance_guard.cpp"
