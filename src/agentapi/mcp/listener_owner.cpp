#include "agentapi/mcp/listener_owner.h"

#include <QList>

#include <array>
#include <cerrno>
#include <optional>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One netlink socket, closed when it goes.
class DiagSocket {
public:
    DiagSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    DiagSocket(const DiagSocket&) = delete;
    DiagSocket& operator=(const DiagSocket&) = delete;
    ~DiagSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The owners of the sockets of one address family listening on `port`; none
// when the kernel could not be asked. The kernel is asked for listeners on that
// port only, rather than every socket being listed as /proc/net/tcp does, which
// takes milliseconds on a machine with many connections.
std::optional<QList<uint>> listenerOwners(int family, quint16 port)
{
    const DiagSocket diag;
    if (diag.fd() < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = quint8(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 1u << TCP_LISTEN;
    message.request.id.idiag_sport = htons(port);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.fd(), &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) !=
        ssize_t(sizeof message))
        return std::nullopt;

    QList<uint> owners;
    alignas(nlmsghdr) std::array<char, 32768> buffer;
    while (true) {
        ssize_t got = ::recv(diag.fd(), buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(header, got);
             header = NLMSG_NEXT(header, got)) {
            if (header->nlmsg_type == NLMSG_DONE)
                return owners;
            // A kernel without IPv6 knows no such sockets, so none listen.
            if (header->nlmsg_type == NLMSG_ERROR && header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) &&
                static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error == -ENOENT)
                return owners;
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                return std::nullopt;
            const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            // Checked again here: the port is only a hint to the kernel.
            if (socket->idiag_state == TCP_LISTEN && ntohs(socket->id.idiag_sport) == port)
                owners.append(socket->idiag_uid);
        }
    }
}

} // namespace

bool ListenerOwner::isOurs(quint16 port)
{
    const uid_t us = ::geteuid();
    bool found = false;
    for (const int family : {AF_INET, AF_INET6}) {
        const std::optional<QList<uint>> owners = listenerOwners(family, port);
        if (!owners)
            return false;
        for (const uint owner : *owners) {
            if (owner != us)
                return false;
            found = true;
        }
    }
    return found;
}
