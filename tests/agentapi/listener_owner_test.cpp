#include "agentapi/mcp/listener_owner.h"

#include "support/case_name.h"
#include "support/needs_root.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

enum class Owner { us, anotherUser };
enum class SocketKind {
    listener,
    connection, // bound to the port and connected elsewhere
};

// One socket on the port under test.
struct PortSocket {
    int family;
    const char* address;
    Owner owner;
    SocketKind kind;
};

struct OwnerCase {
    std::string name;
    std::vector<PortSocket> sockets;
    // What isOurs must answer once all the row's sockets are open.
    bool owned;
};

sockaddr_storage socketAddress(int family, const char* address, quint16 port)
{
    // Zeroed so that the fields not set below, such as the IPv6 scope and flow label, reach bind
    // as 0.
    sockaddr_storage storage{};
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        ::inet_pton(AF_INET, address, &v4->sin_addr);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        ::inet_pton(AF_INET6, address, &v6->sin6_addr);
    }
    return storage;
}

// Real sockets on one port that the system picks for the first of them, closed
// when the test ends. A socket belongs to the file-system user that makes it,
// which only root may change: rows with another user's socket need root.
class PortSockets : public testing::TestWithParam<OwnerCase> {
protected:
    ~PortSockets() override
    {
        for (const int fd : m_fds)
            ::close(fd);
    }

    // Opens the socket on `port` (0 for one the system picks) and answers the port.
    quint16 open(const PortSocket& wanted, quint16 port)
    {
        if (wanted.owner == Owner::anotherUser)
            ::setfsuid(65534);
        const int fd = ::socket(wanted.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The owner is fixed when the socket is created, so the switch spans that one call. The
        // effective user never changed, which is why it can supply the value to go back to.
        if (wanted.owner == Owner::anotherUser)
            ::setfsuid(::geteuid());
        EXPECT_GE(fd, 0);
        m_fds.push_back(fd);
        const int one = 1;
        // Must come before bind. It keeps an IPv6 socket off the IPv4 side of the port, whatever
        // the system default.
        if (wanted.family == AF_INET6)
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        sockaddr_storage address = socketAddress(wanted.family, wanted.address, port);
        socklen_t length = wanted.family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0) << wanted.address;
        if (wanted.kind == SocketKind::listener) {
            EXPECT_EQ(::listen(fd, 4), 0);
        } else {
            // The peer is IPv4, so a connection row must be AF_INET. The kernel completes the
            // handshake from the listen queue, so this blocking connect returns without an event
            // loop.
            const sockaddr_storage peer = socketAddress(AF_INET, "127.0.0.1", m_elsewhere.serverPort());
            EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof(sockaddr_in)), 0);
        }
        // Reads back the port the kernel chose when 0 was asked for; otherwise the same port comes
        // back.
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        return ntohs(wanted.family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                              : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }

    void SetUp() override { ASSERT_TRUE(m_elsewhere.listen(QHostAddress::LocalHost, 0)); }

private:
    QTcpServer m_elsewhere; // where connections go
    std::vector<int> m_fds;
};

TEST_P(PortSockets, OnlyOurOwnListenersPass)
{
    const OwnerCase& row = GetParam();
    const bool needsRoot =
        std::ranges::any_of(row.sockets, [](const PortSocket& s) { return s.owner == Owner::anotherUser; });
    if (needsRoot)
        TAVRIN_SKIP_UNLESS_ROOT("only root can make a socket as another user");
    // With 0 the first socket might get 40000, and the second is then bound to 40000 on its own
    // address.
    quint16 port = 0;
    for (const PortSocket& socket : row.sockets)
        port = open(socket, port);
    // The checks in open don't stop the test. Without this stop, a row expecting false could pass
    // merely because its socket never opened.
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(ListenerOwner::isOurs(port), row.owned);
}

constexpr Owner us = Owner::us;
constexpr Owner other = Owner::anotherUser;

INSTANTIATE_TEST_SUITE_P(
    Sockets, PortSockets,
    testing::Values(OwnerCase{"OursOnLoopback", {{AF_INET, "127.0.0.1", us, SocketKind::listener}}, true},
                    OwnerCase{"OursOnIPv6Loopback", {{AF_INET6, "::1", us, SocketKind::listener}}, true},
                    OwnerCase{"AnotherUsersOnLoopback", {{AF_INET, "127.0.0.1", other, SocketKind::listener}}, false},
                    OwnerCase{"AnotherUsersOnEveryAddress", {{AF_INET, "0.0.0.0", other, SocketKind::listener}}, false},
                    OwnerCase{"OursBesideAnotherUsersOnIPv6",
                              {{AF_INET, "127.0.0.1", us, SocketKind::listener},
                               {AF_INET6, "::1", other, SocketKind::listener}},
                              false},
                    OwnerCase{"ConnectionsOfOthersDoNotCount",
                              {{AF_INET, "127.0.0.1", us, SocketKind::listener},
                               {AF_INET, "127.0.0.2", other, SocketKind::connection}},
                              true},
                    OwnerCase{"OnlyAConnection", {{AF_INET, "127.0.0.1", us, SocketKind::connection}}, false}),
    CaseName());

} // namespace

TEST(ListenerOwnerOnThisMachine, OurLoopbackListenerIsOursUntilItCloses)
{
    for (const QHostAddress& address :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        QTcpServer listener;
        ASSERT_TRUE(listener.listen(address, 0)) << listener.errorString().toStdString();
        // Read while listening, since serverPort returns 0 after close.
        const quint16 port = listener.serverPort();
        EXPECT_TRUE(ListenerOwner::isOurs(port)) << address.toString().toStdString();
        listener.close();
        EXPECT_FALSE(ListenerOwner::isOurs(port));
    }
}
