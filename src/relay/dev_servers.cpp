#include "relay/dev_servers.h"

#include "relay/local_network.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <cstring>

#include <unistd.h>

namespace DevServers {

namespace {

// The kernel's number for a socket in the listening state.
constexpr auto listenState = "0A";

// The address bytes of the table's hex text: groups of eight digits, each a
// 32-bit word written in this machine's byte order.
std::optional<QByteArray> addressBytes(const QByteArray& hex)
{
    if (hex.isEmpty() || hex.size() % 8 != 0)
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype at = 0; at < hex.size(); at += 8) {
        bool ok = false;
        const quint32 word = hex.mid(at, 8).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        std::array<char, 4> native{};
        std::memcpy(native.data(), &word, native.size());
        bytes.append(native.data(), native.size());
    }
    return bytes;
}

bool isLoopback(const QByteArray& address)
{
    if (address.size() == 4)
        return quint8(address[0]) == 127;
    static const QByteArray v6Loopback = QByteArray(15, '\0') + '\1';
    // An IPv4 loopback written as an IPv6 address (::ffff:127.x.x.x).
    static const QByteArray mappedPrefix = QByteArray(10, '\0') + QByteArray(2, '\xff');
    return address == v6Loopback || (address.startsWith(mappedPrefix) && quint8(address[12]) == 127);
}

QByteArray readProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process ids holding each socket inode of `wanted`.
QHash<quint64, QList<qint32>> holders(const QSet<quint64>& wanted)
{
    QHash<quint64, QList<qint32>> held;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool ok = false;
        const qint32 pid = name.toInt(&ok);
        if (!ok)
            continue;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds + u'/' + fd);
            const qsizetype open = target.indexOf(u'[');
            if (!target.contains(u"socket:") || open < 0)
                continue;
            const quint64 inode = target.sliced(open + 1).chopped(1).toULongLong(&ok);
            if (ok && wanted.contains(inode) && !held[inode].contains(pid))
                held[inode].append(pid);
        }
    }
    return held;
}

} // namespace

QList<Socket> parseTable(const QByteArray& table)
{
    QList<Socket> sockets;
    const QList<QByteArray> lines = table.split('\n');
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode
        if (fields.size() < 10 || fields[3] != listenState)
            continue;
        const QList<QByteArray> local = fields[1].split(':');
        if (local.size() != 2)
            continue;
        const std::optional<QByteArray> address = addressBytes(local[0]);
        bool portOK = false;
        bool inodeOK = false;
        const int port = int(local[1].toUInt(&portOK, 16));
        const quint64 inode = fields[9].toULongLong(&inodeOK);
        if (!address || !portOK || !inodeOK || (address->size() != 4 && address->size() != 16))
            continue;
        sockets.append({.inode = inode, .port = port, .reachable = !isLoopback(*address)});
    }
    return sockets;
}

QList<Listening> listening()
{
    QList<Socket> sockets = parseTable(readProc(QStringLiteral("/proc/net/tcp")));
    sockets += parseTable(readProc(QStringLiteral("/proc/net/tcp6")));
    QSet<quint64> inodes;
    for (const Socket& socket : std::as_const(sockets))
        inodes.insert(socket.inode);
    const QHash<quint64, QList<qint32>> held = holders(inodes);
    QList<Listening> found;
    for (const Socket& socket : std::as_const(sockets))
        for (const qint32 pid : held.value(socket.inode)) {
            const QString program =
                QString::fromUtf8(readProc(QStringLiteral("/proc/%1/comm").arg(pid))).trimmed();
            const Listening record{.pid = pid, .program = program, .port = socket.port,
                                   .reachable = socket.reachable};
            if (!found.contains(record))
                found.append(record);
        }
    return found;
}

std::optional<QString> workingDirectory(qint32 pid)
{
    const QString folder = QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
    return folder.isEmpty() ? std::nullopt : std::optional(folder);
}

QList<MacLink::Server> servers(const QString& checkout)
{
    const QString canonical = QFileInfo(checkout).canonicalFilePath();
    const QString root = canonical.isEmpty() ? checkout : canonical;
    const qint32 self = qint32(::getpid());
    QMap<int, MacLink::Server> byPort;
    for (const Listening& record : listening()) {
        if (record.pid == self)
            continue;
        const std::optional<QString> folder = workingDirectory(record.pid);
        if (!folder || (*folder != root && !folder->startsWith(root + u'/')))
            continue;
        // The first record of a port names it; any reachable one makes it reachable.
        if (const auto at = byPort.find(record.port); at != byPort.end())
            at->reachable = at->reachable || record.reachable;
        else
            byPort.insert(record.port, {.port = record.port, .program = record.program, .reachable = record.reachable});
    }
    return byPort.values();
}

QStringList hosts()
{
    QStringList names;
    if (const QString name = QSysInfo::machineHostName(); !name.isEmpty())
        names.append(name + QStringLiteral(".local"));
    for (const LocalNetwork::Address& address : LocalNetwork::addresses())
        names.append(address.address);
    return names;
}

QMap<QString, qint64> prefixes()
{
    QMap<QString, qint64> found;
    for (const LocalNetwork::Address& address : LocalNetwork::addresses())
        if (!found.contains(address.address))
            found.insert(address.address, address.prefix);
    return found;
}

} // namespace DevServers
