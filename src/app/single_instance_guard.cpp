#include "app/single_instance_guard.h"

#include "app/shell_log.h"
#include "platform/private_folder.h"
#include "platform/test_host.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int connectMilliseconds = 1000;

} // namespace

QString SingleInstanceGuard::defaultSocketPath()
{
    // Runs under the test host find each other but never the user's own app.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/com.brindlecove.Tavrin/instance") +
           (TestHost::isRunning() ? QStringLiteral(".testhost") : QString());
}

SingleInstanceGuard::SingleInstanceGuard(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.setMaxPendingConnections(8);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::accept);
}

bool SingleInstanceGuard::forwardToRunning(const QStringList& arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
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

bool SingleInstanceGuard::listen()
{
    if (!makePrivateFolder(QFileInfo(socketPath_).path())) {
        qCCritical(lcShell, "Could not make the folder for %s", qPrintable(socketPath_));
        return false;
    }
    if (server_.listen(socketPath_))
        return true;
    // No instance answered before this was called, so a socket file left
    // there belongs to one that ended without removing it.
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalSocket probe;
        probe.connectToServer(socketPath_);
        if (probe.waitForConnected(connectMilliseconds)) {
            qCWarning(lcShell, "Another Tavrin started at the same moment; this one gives way");
            return false;
        }
        QLocalServer::removeServer(socketPath_);
        if (server_.listen(socketPath_))
            return true;
    }
    qCCritical(lcShell, "Could not listen for other starts of Tavrin: %s", qPrintable(server_.errorString()));
    return false;
}

void SingleInstanceGuard::accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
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
