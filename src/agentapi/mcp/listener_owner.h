#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Who listens on a local TCP port, as the kernel lists sockets in /proc/net/tcp
// and /proc/net/tcp6. After the app has died, its port is free for anyone to
// bind, so the bridge sends the token only to a listener of its own user.
namespace ListenerOwner {

// Whether `table` (the text of /proc/net/tcp, tcp6 or both together) lists at
// least one listening socket on `port` and every one of them belongs to `uid`.
bool isOwnedBy(QByteArrayView table, quint16 port, uint uid);

// The same over this machine's tables, for the effective user of this process.
bool isOurs(quint16 port);

} // namespace ListenerOwner
