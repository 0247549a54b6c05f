// The real app's agent API under idlers from any local process, which need
// no token: floods of connections that send nothing, come straight back
// whenever the app closes one, and then all hang up at the same instant,
// many of them while they still wait in the listener's queue. Afterwards the
// API answers as before, with every place free.

#include "agent_api_call.h"
#include "tavrin_process.h"

#include "support/reconnecting_idlers.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A loopback connection to `port` under way, or -1.
int dialling(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// `count` idlers that come straight back whenever closed, until the app has
// closed ten times as many of them as there are (a few seconds' flood); then
// every one hangs up at once.
void floodThenHangUp(quint16 port, int count)
{
    // A bound for an app that never closes one, not a wait.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    reconnectingIdlers(
        count, [port] { return dialling(port); },
        [count, limit](int closed) { return closed < 10 * count && std::chrono::steady_clock::now() < limit; });
}

// A connection that sends nothing, until the app closes it; what the app
// sent before it did.
QByteArray silentUntilClosed(quint16 port)
{
    const int fd = dialling(port);
    pollfd probe{.fd = fd, .events = POLLOUT, .revents = 0};
    ::poll(&probe, 1, 10'000);
    QByteArray reply;
    probe.events = POLLIN;
    char buffer[4096];
    while (::poll(&probe, 1, 30'000) > 0) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, got);
    }
    ::close(fd);
    return reply;
}

// Whether a silent connection gets the app's 408 once the head's time has
// passed: then the connections it took before this one have had that time
// too. One closed without a word may have made room for the last of the
// flood still coming in, so a few are tried.
bool silentProbeAnswered(quint16 port)
{
    for (int probe = 0; probe < 5; ++probe)
        if (silentUntilClosed(port).startsWith("HTTP/1.1 408"))
            return true;
    return false;
}

class AppAPILockout : public TavrinProcess {};

} // namespace

TEST_F(AppAPILockout, IdlersThatAllHangUpWhileQueuedLeaveTheAPIAnsweringWithEveryPlaceFree)
{
    const auto app = start(Host::user);
    const std::optional<AgentEndpoint> endpoint = waitForEndpoint(*app);
    ASSERT_TRUE(endpoint) << app->readAllStandardError().constData();

    // Between floods, the app answers what it took from its queue once
    // their time to send a head has passed, as it answers a silent probe.
    for (const int count : {100, 200, 100}) {
        floodThenHangUp(endpoint->port, count);
        EXPECT_TRUE(silentProbeAnswered(endpoint->port)) << "after the flood of " << count;
    }

    for (int i = 0; i < 5; ++i) {
        const std::optional<AgentReply> reply = agentCall(*endpoint, "GET", "/v1/projects");
        ASSERT_TRUE(reply) << "request " << i << " was not answered";
        EXPECT_EQ(reply->status, 200);
    }
    // As many requests at once as the API has places: none is turned away.
    std::atomic<int> answered = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < 32; ++i)
        clients.emplace_back([&] {
            if (agentCall(*endpoint, "GET", "/v1/projects"))
                ++answered;
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(answered, 32);
    EXPECT_EQ(app->state(), QProcess::Running);
    app->terminate();
    app->waitForFinished(30'000);
}
