/*
 * Checks which interface addresses count as the local network. Hand-made entries go through
 * addressesOf(), which filters them by state, kind and name and keeps their order. The last test
 * applies the same expectations to the addresses of the machine it runs on.
 */
#include "relay/local_network.h"

#include <gtest/gtest.h>

using namespace LocalNetwork;

// The loopback, the self-assigned 169.254 address, the interface that is down and the IPv6 entry
// are dropped, and so are docker0, br-4a1f and tun0, although they are up with ordinary IPv4
// addresses.
TEST(LocalNetwork, KeepsOnlyUpWiredOrWirelessIPv4AddressesThatWereNotSelfAssigned)
{
    const QList<InterfaceEntry> entries{
        {.name = QStringLiteral("lo"), .up = true, .loopback = true, .ipv4 = true, .address = QStringLiteral("127.0.0.1"), .prefix = 8},
        {.name = QStringLiteral("en0"), .up = true, .ipv4 = true, .address = QStringLiteral("169.254.3.9"), .prefix = 16},
        {.name = QStringLiteral("en0"), .up = true, .ipv4 = true, .address = QStringLiteral("192.168.1.20"), .prefix = 24},
        {.name = QStringLiteral("enp3s0"), .up = true, .ipv4 = true, .address = QStringLiteral("10.1.0.4"), .prefix = 16},
        {.name = QStringLiteral("wlp2s0"), .up = true, .ipv4 = true, .address = QStringLiteral("172.16.0.8")},
        {.name = QStringLiteral("eth1"), .up = false, .ipv4 = true, .address = QStringLiteral("10.9.9.9"), .prefix = 8},
        {.name = QStringLiteral("en0"), .up = true, .ipv4 = false, .address = QStringLiteral("fe80::1"), .prefix = 64},
        {.name = QStringLiteral("docker0"), .up = true, .ipv4 = true, .address = QStringLiteral("172.17.0.1"), .prefix = 16},
        {.name = QStringLiteral("br-4a1f"), .up = true, .ipv4 = true, .address = QStringLiteral("172.18.0.1"), .prefix = 16},
        {.name = QStringLiteral("tun0"), .up = true, .ipv4 = true, .address = QStringLiteral("10.8.0.2"), .prefix = 24},
        {.name = QStringLiteral("eth0"), .up = true, .ipv4 = true, .address = QStringLiteral("192.168.1.20"), .prefix = 24},
    };
    EXPECT_EQ(addressesOf(entries), (QList<Address>{{QStringLiteral("192.168.1.20"), 24},
                                                     {QStringLiteral("10.1.0.4"), 16},
                                                     {QStringLiteral("172.16.0.8"), 24},
                                                     {QStringLiteral("192.168.1.20"), 24}}));
}

TEST(LocalNetwork, OnlyLoopbackAndSelfAssignedGiveNothing)
{
    EXPECT_TRUE(addressesOf({{.name = QStringLiteral("lo"), .up = true, .loopback = true, .ipv4 = true,
                              .address = QStringLiteral("127.0.0.1"), .prefix = 8},
                             {.name = QStringLiteral("en0"), .up = true, .ipv4 = true,
                              .address = QStringLiteral("169.254.10.2"), .prefix = 16}})
                    .isEmpty());
}

TEST(LocalNetwork, TheSystemTableGivesOnlyAddressesTheRulesKeep)
{
    // The machine may have no such address, in which case the loop checks nothing and the test
    // passes.
    for (const Address& address : addresses()) {
        EXPECT_FALSE(address.address.startsWith(QStringLiteral("127.")));
        EXPECT_FALSE(address.address.startsWith(QStringLiteral("169.254.")));
        // A colon would mean an IPv6 address.
        EXPECT_FALSE(address.address.contains(u':'));
        EXPECT_GE(address.prefix, 0);
        EXPECT_LE(address.prefix, 32);
    }
}
