#pragma once

#include <QtGlobal>

// Who listens on a local TCP port, as the kernel's socket diagnostics report
// it. After the app has died, its port is free for anyone to bind, so the
// bridge sends the token only to a listener of its own user.
namespace ListenerOwner {

// Whether at least one socket listens on `port`, over IPv4 or IPv6, and every
// one of them belongs to the effective user of this process. False too when
// the kernel cannot be asked.
bool isOurs(quint16 port);

} // namespace ListenerOwner
