#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A stand-in for the npm registry on a loopback port, speaking its wire
// format: "GET /<name>" gives the package's document (dist-tags and versions,
// each with its tarball's address and digests), "GET /<name>/-/<name>-<version>.tgz"
// gives the tarball, anything else a 404 with npm's JSON error. Serves on the
// thread it was made on, so a test waits on its event loop. Records every
// path asked for.
class NpmRegistryStandIn {
public:
    NpmRegistryStandIn()
    {
        m_listening = m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    bool isListening() const { return m_listening; }

    // "http://127.0.0.1:<port>/", as npm's registry setting takes it.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

    QUrl tarballURL(const QString& name, const QString& version) const
    {
        return url().resolved(QUrl(QStringLiteral("%1/-/%1-%2.tgz").arg(name, version)));
    }

    // "sha512-" and the Base64 digest, as lock files and documents carry it.
    static QString integrity(const QByteArray& bytes)
    {
        return QStringLiteral("sha512-") +
               QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toBase64());
    }

    // Makes `tarball` the package's only and latest version.
    void publish(const QString& name, const QString& version, const QByteArray& tarball)
    {
        const QJsonObject dist{
            {QStringLiteral("tarball"), tarballURL(name, version).toString()},
            {QStringLiteral("integrity"), integrity(tarball)},
            {QStringLiteral("shasum"),
             QString::fromLatin1(QCryptographicHash::hash(tarball, QCryptographicHash::Sha1).toHex())}};
        const QJsonObject document{
            {QStringLiteral("_id"), name},
            {QStringLiteral("name"), name},
            {QStringLiteral("dist-tags"), QJsonObject{{QStringLiteral("latest"), version}}},
            {QStringLiteral("versions"), QJsonObject{{version, QJsonObject{{QStringLiteral("name"), name},
                                                                           {QStringLiteral("version"), version},
                                                                           {QStringLiteral("dist"), dist}}}}}};
        m_files.insert(u'/' + name, {"application/json", QJsonDocument(document).toJson(QJsonDocument::Compact)});
        m_files.insert(tarballURL(name, version).path(), {"application/octet-stream", tarball});
    }

    const QStringList& requested() const { return m_requested; }

private:
    struct File {
        QByteArray type;
        QByteArray body;
    };

    // Answers each request of a connection in turn.
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_pending[socket].append(socket->readAll());
            QByteArray& pending = m_pending[socket];
            for (qsizetype end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
                const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
                pending.remove(0, end + 4);
                const QString path = QUrl::fromPercentEncoding(requestLine.value(1));
                m_requested.append(path);
                const auto file = m_files.constFind(path);
                if (requestLine.value(0) == "GET" && file != m_files.cend())
                    reply(*socket, "200 OK", file->type, file->body);
                else
                    reply(*socket, "404 Not Found", "application/json", R"({"error":"Not found"})");
            }
        });
    }

    static void reply(QTcpSocket& socket, const QByteArray& status, const QByteArray& type, const QByteArray& body)
    {
        socket.write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QTcpServer m_server;
    bool m_listening = false;
    QHash<QString, File> m_files;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QStringList m_requested;
};
