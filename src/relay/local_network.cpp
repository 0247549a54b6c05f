#include "relay/local_network.h"

#include <QNetworkInterface>

namespace LocalNetwork {

bool isLocalNetworkName(const QString& name)
{
    return name.startsWith(QLatin1String("en")) || name.startsWith(QLatin1String("eth"))
        || name.startsWith(QLatin1String("wl"));
}

QList<Address> addressesOf(const QList<InterfaceEntry>& entries)
{
    QList<Address> kept;
    for (const InterfaceEntry& entry : entries) {
        if (!entry.up || entry.loopback || !entry.ipv4 || !isLocalNetworkName(entry.name)
            || entry.address.startsWith(QLatin1String("169.254.")))
            continue;
        kept.append({entry.address, entry.prefix.value_or(24)});
    }
    return kept;
}

QList<Address> addresses()
{
    QList<InterfaceEntry> entries;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            entries.append({
                .name = interface.name(),
                .up = flags.testFlag(QNetworkInterface::IsUp),
                .loopback = flags.testFlag(QNetworkInterface::IsLoopBack),
                .ipv4 = address.protocol() == QHostAddress::IPv4Protocol,
                .address = address.toString(),
                .prefix = entry.netmask().isNull() ? std::nullopt : std::optional<int>(entry.prefixLength()),
            });
        }
    }
    return addressesOf(entries);
}

} // namespace LocalNetwork
