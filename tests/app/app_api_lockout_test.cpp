// The real app's agent API under idlers from any local process, which need
// no token: floods of connections that send nothing, come straight back
// whenever the app closes one, and then all hang up at the same instant,
// many of them while they still wait in the listener's queue. Afterwards the
// API answers as before, with every place free.

#include "agent_api_call.h"
#include "tavrin_process.h"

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
// closed as many of them as there are; then every one hangs up at once.
void floodThenHangUp(quint16 port, int count)
{
    std::vector<pollfd> idlers;
    for (int i = 0; i < count; ++i)
        idlers.push_back({.fd = dialling(port), .events = POLLIN, .revents = 0});
    int closedByApp = 0;
    // A bound for an app that never closes one, not a wait.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (closedByApp < count && std::chrono::steady_clock::now() < limit) {
        ::poll(idlers.data(), idlers.size(), 100);
        for (pollfd& idler : idlers) {
            if (idler.revents == 0)
                continue;
            char byte;
            if (::recv(idler.fd, &byte, 1, MSG_DONTWAIT) > 0)
                continue;
            ::close(idler.fd);
            idler.fd = dialling(port);
            ++closedByApp;
        }
    }
    for (const pollfd& idler : idlers)
        ::close(idler.fd);
}

class AppAPILockout : public TavrinProcess {};

} // namespace

TEST_F(AppAPILockout, IdlersThatAllHangUpWhileQueuedLeaveTheAPIAnsweringWithEveryPlaceFree)
{
    const auto app = start(Host::user);
    const std::optional<AgentEndpoint> endpoint = waitForEndpoint(*app);
    ASSERT_TRUE(endpoint) << app->readAllStandardError().constData();

    for (const int count : {100, 200, 100, 200})
        floodThenHangUp(endpoint->port, count);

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
