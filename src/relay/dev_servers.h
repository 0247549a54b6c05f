#pragma once

#include "relay/reply_records.h"

#include <QMap>

#include <optional>

// The development servers that run from a checkout, whoever started them: the
// relay, a terminal, an agent. Every TCP socket in the listening state is read
// from the kernel's tables, tied to its processes through their open
// descriptors, and kept when the process works inside the checkout. Stateless;
// safe on any thread.
namespace DevServers {

// One listening socket of one process.
struct Listening {
    qint32 pid = 0;
    QString program;
    int port = 0;
    // Bound to an address other than the loopback, so other machines reach it.
    bool reachable = false;

    bool operator==(const Listening&) const = default;
};

// One listening socket of the kernel's table, before it is tied to a process.
struct Socket {
    quint64 inode = 0;
    int port = 0;
    bool reachable = false;

    bool operator==(const Socket&) const = default;
};

// The listening sockets of one of the kernel's tables ("/proc/net/tcp" or
// "/proc/net/tcp6"), in the table's order; lines that do not read are skipped.
QList<Socket> parseTable(const QByteArray& table);

// Every listening socket of this computer that a process of this user holds,
// IPv4 first, each record once.
QList<Listening> listening();

// The process's current folder, as an absolute path; none when it is gone or
// not ours to read.
std::optional<QString> workingDirectory(qint32 pid);

// The ports listened on by processes working in `checkout` (its real folder,
// or one below it), one per port, ascending. This process's own never count.
QList<MacLink::Server> servers(const QString& checkout);

// The names the phone may use for this computer: its ".local" name, then its
// local network addresses.
QStringList hosts();

// Each local network address with its prefix length; the first entry of an
// address wins.
QMap<QString, qint64> prefixes();

} // namespace DevServers
