#include "agentapi/mcp/listener_owner.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

// The state column's value for a listening socket.
constexpr QByteArrayView listenState = "0A";

QByteArray procTable(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool ListenerOwner::isOwnedBy(QByteArrayView table, quint16 port, uint uid)
{
    bool found = false;
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid ...", the
    // local address as hex digits, a colon and the port in four hex digits.
    for (const QByteArray& line : table.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[3] != listenState)
            continue;
        const QByteArray& local = fields[1];
        const qsizetype colon = local.lastIndexOf(':');
        bool portRead = false;
        if (colon < 0 || local.mid(colon + 1).toUShort(&portRead, 16) != port || !portRead)
            continue;
        bool uidRead = false;
        const uint owner = fields[7].toUInt(&uidRead);
        if (!uidRead || owner != uid)
            return false;
        found = true;
    }
    return found;
}

bool ListenerOwner::isOurs(quint16 port)
{
    return isOwnedBy(procTable("/proc/net/tcp") + procTable("/proc/net/tcp6"), port, uint(::geteuid()));
}
