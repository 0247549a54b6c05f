#pragma once

#include <QList>
#include <QString>

#include <optional>

// The IPv4 addresses under which a phone on the same network reaches this
// computer, with the size of each network, read anew from the interface
// table on every call.
namespace LocalNetwork {

struct Address {
    QString address;
    int prefix = 24;

    bool operator==(const Address&) const = default;
};

// One address of one interface as the system lists it.
struct InterfaceEntry {
    QString name;
    bool up = false;
    bool loopback = false;
    bool ipv4 = false;
    QString address;
    // Bits of the netmask; none when the entry has no netmask.
    std::optional<int> prefix;
};

// The wired and wireless interfaces: "en…" and "eth…" for Ethernet, "wl…"
// for Wi-Fi, the kernel's and systemd's names alike. Bridges, tunnels,
// containers' and virtual machines' links are left out.
bool isLocalNetworkName(const QString& name);

// The entries kept, in order: up, not loopback, IPv4, a wired or wireless
// interface, and not self-assigned (169.254.x.x). No netmask counts as 24.
QList<Address> addressesOf(const QList<InterfaceEntry>& entries);

// This computer's entries, from the system's interface table.
QList<Address> addresses();

} // namespace LocalNetwork
