#include "agentapi/local_api_server.h"

#include "file_bytes.h"
#include "support/case_name.h"
#include "support/reconnecting_idlers.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Bytes the kernel has sent on the socket but the peer has not yet received.
int unacknowledged(const QTcpSocket& socket)
{
    int queued = 0;
    return ::ioctl(int(socket.socketDescriptor()), SIOCOUTQ, &queued) == 0 ? queued : -1;
}

class LocalAPIServerTest : public testing::Test {
protected:
    LocalAPIServerTest()
        : server(
              [this](const HTTPRequest& request) {
                  handled.push_back(request);
                  return HTTPResponse::json(QJsonObject{{"path", request.path}}, 200);
              },
              nullptr, {.head = 500ms, .request = 500ms})
    {}

    // A connection to `target`, connected or already closed by it.
    static std::unique_ptr<QTcpSocket> connectTo(const LocalAPIServer& target)
    {
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, target.endpoint()->port);
        (void)waitUntil(
            [&] {
                return client->state() == QAbstractSocket::ConnectedState ||
                       client->state() == QAbstractSocket::UnconnectedState;
            },
            3s);
        return client;
    }

    // Writes `bytes` and waits until they are in the server's receive queue
    // (a server that has already answered may have closed the connection); one
    // turn of the event loop then hands them to a server in this thread.
    static void deliver(QTcpSocket& client, const QByteArray& bytes)
    {
        client.write(bytes);
        EXPECT_TRUE(waitUntil(
            [&] {
                return client.state() != QAbstractSocket::ConnectedState ||
                       (client.bytesToWrite() == 0 && unacknowledged(client) == 0);
            },
            3s));
        QCoreApplication::processEvents();
    }

    // Everything `client` receives until the server closes it (or `limit` passes).
    static QByteArray replyTo(QTcpSocket& client, std::chrono::milliseconds limit = 3s)
    {
        QByteArray received;
        (void)waitUntil(
            [&] {
                received += client.readAll();
                return client.state() == QAbstractSocket::UnconnectedState;
            },
            limit);
        return received + client.readAll();
    }

    // Connects to the server, writes `bytes` in the given pieces and collects
    // everything until the server closes the connection (or `limit` passes).
    QByteArray exchange(const QList<QByteArray>& pieces, std::chrono::milliseconds limit = 3s,
                        bool shutDownSending = false)
    {
        const auto client = connectTo(server);
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
        for (const QByteArray& piece : pieces)
            deliver(*client, piece);
        if (shutDownSending)
            ::shutdown(int(client->socketDescriptor()), SHUT_WR);
        const QByteArray received = replyTo(*client, limit);
        closedByServer = client->state() == QAbstractSocket::UnconnectedState;
        return received;
    }

    QByteArray authorised(const QByteArray& method, const QByteArray& path, const QByteArray& body = {})
    {
        return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
               server.token().toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    ScopedHome home;
    std::vector<HTTPRequest> handled;
    LocalAPIServer server;
    bool closedByServer = false;
};

QString endpointPath()
{
    return AgentEndpoint::filePath();
}

} // namespace

TEST_F(LocalAPIServerTest, ListeningWritesAnOwnerOnlyEndpointFile)
{
    server.start();
    ASSERT_TRUE(server.endpoint().has_value());
    EXPECT_EQ(server.endpoint()->token, server.token());
    EXPECT_TRUE(AgentEndpoint::isWellFormedToken(server.token()));
    EXPECT_EQ(AgentEndpoint::load(), server.endpoint());
    EXPECT_EQ(QFileInfo(endpointPath()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(QFileInfo(endpointPath()).path()).permissions() & 0x0077, 0);

    const AgentEndpoint first = *server.endpoint();
    server.start();
    EXPECT_EQ(server.endpoint(), first);
}

TEST_F(LocalAPIServerTest, ATokenLeftByACrashIsKeptWithTheNewPort)
{
    const QString left = AgentEndpoint::newToken();
    AgentEndpoint::write(1, left);
    server.start();
    EXPECT_EQ(server.token(), left);
    EXPECT_EQ(AgentEndpoint::load(), (AgentEndpoint{server.endpoint()->port, left}));
    EXPECT_NE(server.endpoint()->port, 1);
}

struct LeftFileCase {
    std::string name;
    QByteArray content;
};

class LeftEndpointFile : public testing::TestWithParam<LeftFileCase> {};

TEST(LocalAPIServerCrash, TheNextRunKeepsTheTokenOfAKilledOne)
{
    ScopedHome home;
    // A process of its own that listens (it serves the MCP bridge's tests too),
    // killed without a chance to clean up.
    QProcess running;
    running.start(MCP_BRIDGE_PEER, {});
    ASSERT_TRUE(running.waitForStarted(10'000));
    ASSERT_TRUE(waitUntil([] { return AgentEndpoint::load().has_value(); }, 10s));
    const AgentEndpoint left = *AgentEndpoint::load();
    running.kill();
    running.waitForFinished(10'000);
    ASSERT_EQ(AgentEndpoint::load(), left);

    LocalAPIServer server([](const HTTPRequest&) { return HTTPResponse{}; });
    server.start();
    EXPECT_EQ(server.token(), left.token);
    EXPECT_NE(server.endpoint()->port, left.port);
    EXPECT_EQ(AgentEndpoint::load(), server.endpoint());
}

TEST_P(LeftEndpointFile, UnusableLeadsToANewToken)
{
    ScopedHome home;
    ASSERT_TRUE(writeFileBytes(endpointPath(), GetParam().content));
    LocalAPIServer server([](const HTTPRequest&) { return HTTPResponse{}; });
    server.start();
    EXPECT_TRUE(AgentEndpoint::isWellFormedToken(server.token()));
    EXPECT_FALSE(GetParam().content.contains(server.token().toUtf8()));
    EXPECT_EQ(AgentEndpoint::load()->token, server.token());
}

INSTANTIATE_TEST_SUITE_P(
    Files, LeftEndpointFile,
    testing::Values(LeftFileCase{"NotJson", "port=1"}, LeftFileCase{"NoToken", R"({"port":4000})"},
                    LeftFileCase{"PortOutOfRange", R"({"port":70000,"token":"abcdefghijklmnopqrstuvwxyz012345"})"},
                    LeftFileCase{"PortNotANumber", R"({"port":"4000","token":"abcdefghijklmnopqrstuvwxyz012345"})"},
                    // A token anyone could guess must not open the API.
                    LeftFileCase{"EmptyToken", R"({"port":4000,"token":""})"},
                    LeftFileCase{"ShortToken", R"({"port":4000,"token":"abc"})"}),
    CaseName());

TEST_F(LocalAPIServerTest, StoppingOrQuittingRemovesTheFile)
{
    server.start();
    ASSERT_TRUE(QFile::exists(endpointPath()));
    server.stop();
    EXPECT_FALSE(QFile::exists(endpointPath()));
    EXPECT_FALSE(server.endpoint().has_value());

    LocalAPIServer running([](const HTTPRequest&) { return HTTPResponse{}; });
    running.start();
    ASSERT_TRUE(QFile::exists(endpointPath()));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_FALSE(QFile::exists(endpointPath()));
}

TEST(AgentEndpointFile, RewriteMakesItOwnerOnlyAgain)
{
    ScopedHome home;
    ASSERT_TRUE(writeFileBytes(endpointPath(), "{}"));
    QFile::setPermissions(endpointPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    AgentEndpoint::write(4711, "tok");
    EXPECT_EQ(QFileInfo(endpointPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(AgentEndpoint::load(), (AgentEndpoint{4711, "tok"}));
    EXPECT_EQ(readFileBytes(endpointPath()), R"({"port":4711,"token":"tok"})");
}

TEST(AgentEndpointToken, ThirtyTwoUrlSafeCharacters)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = AgentEndpoint::newToken();
        EXPECT_EQ(token.size(), 32);
        EXPECT_FALSE(token.contains('+') || token.contains('/') || token.contains('='));
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(AgentEndpointName, DisplayNames)
{
    EXPECT_EQ(AgentEndpoint::agentName("Codex-CLI"), "Codex");
    EXPECT_EQ(AgentEndpoint::agentName("my-codex-claude"), "Codex");
    EXPECT_EQ(AgentEndpoint::agentName("CLAUDE-CODE"), "Claude Code");
    EXPECT_EQ(AgentEndpoint::agentName("claude-desktop"), "Claude");
    EXPECT_EQ(AgentEndpoint::agentName("agent"), "An agent");
    EXPECT_EQ(AgentEndpoint::agentName(""), "An agent");
}

TEST(LocalAPIServerToken, MatchesOnlyTheSameBytes)
{
    EXPECT_TRUE(LocalAPIServer::tokenMatches(QStringLiteral("abc"), "abc"));
    EXPECT_FALSE(LocalAPIServer::tokenMatches(QStringLiteral("abd"), "abc"));
    EXPECT_FALSE(LocalAPIServer::tokenMatches(QStringLiteral("abcd"), "abc"));
    EXPECT_FALSE(LocalAPIServer::tokenMatches(std::nullopt, "abc"));
}

TEST_F(LocalAPIServerTest, RequestInChunksIsAnsweredOnceAndClosed)
{
    server.start();
    const QByteArray request = authorised("POST", "/v1/tasks", R"({"title":"a"})");
    const QByteArray reply = exchange({request.left(10), request.mid(10, 40), request.mid(50)});
    EXPECT_TRUE(closedByServer);
    EXPECT_EQ(QString::fromUtf8(reply), "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 22\r\n"
                                        "Connection: close\r\n\r\n{\"path\":\"\\/v1\\/tasks\"}");
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].body, R"({"title":"a"})");
}

TEST_F(LocalAPIServerTest, PipelinedRequestsGetOneReplyToTheFirst)
{
    server.start();
    const QByteArray reply = exchange({authorised("GET", "/v1/projects") + authorised("POST", "/v1/undo", "{}")});
    EXPECT_EQ(reply.count("HTTP/1.1"), 1);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].path, "/v1/projects");
}

struct HeaderRefusalCase {
    std::string name;
    QByteArray headers; // {token} stands for the server's token
    QByteArray statusLine;
};

class LocalAPIServerRefusal : public LocalAPIServerTest, public testing::WithParamInterface<HeaderRefusalCase> {};

TEST_P(LocalAPIServerRefusal, IsAnsweredBeforeTheBodyAndNeverReachesTheHandler)
{
    server.start();
    QByteArray headers = GetParam().headers;
    headers.replace("{token}", server.token().toUtf8());
    // The declared body is never sent.
    if (!headers.contains("Content-Length") && !headers.contains("Transfer-Encoding"))
        headers += "Content-Length: 100\r\n";
    const QByteArray reply = exchange({"POST /v1/tasks HTTP/1.1\r\n" + headers + "\r\n"});
    EXPECT_TRUE(reply.startsWith(GetParam().statusLine)) << reply.constData();
    EXPECT_TRUE(closedByServer);
    EXPECT_TRUE(handled.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalAPIServerRefusal,
    testing::Values(HeaderRefusalCase{"WrongToken", "Authorization: Bearer nope\r\n", "HTTP/1.1 401 Unauthorized"},
                    HeaderRefusalCase{"TokenOffByItsLastCharacter", "Authorization: Bearer {token}x\r\n",
                                      "HTTP/1.1 401 Unauthorized"},
                    HeaderRefusalCase{"NoToken", "Host: 127.0.0.1\r\n", "HTTP/1.1 401 Unauthorized"},
                    HeaderRefusalCase{"Origin", "Authorization: Bearer {token}\r\nOrigin: http://127.0.0.1\r\n",
                                      "HTTP/1.1 403 Forbidden"},
                    HeaderRefusalCase{"ForeignHost", "Authorization: Bearer {token}\r\nHost: evil.example\r\n",
                                      "HTTP/1.1 403 Forbidden"},
                    HeaderRefusalCase{"BodyOverOneMebibyte",
                                      "Authorization: Bearer {token}\r\nContent-Length: 1048577\r\n",
                                      "HTTP/1.1 413 Content Too Large"},
                    // A body in chunks is not read as an empty one, and one
                    // with both lengths is not read by either.
                    HeaderRefusalCase{"BodyInChunks", "Authorization: Bearer {token}\r\nTransfer-Encoding: chunked\r\n",
                                      "HTTP/1.1 411 Length Required"},
                    HeaderRefusalCase{"ChunksWithoutAToken", "Transfer-Encoding: chunked\r\n",
                                      "HTTP/1.1 411 Length Required"},
                    HeaderRefusalCase{"LengthAndChunks",
                                      "Authorization: Bearer {token}\r\nContent-Length: 5\r\n"
                                      "Transfer-Encoding: chunked\r\n",
                                      "HTTP/1.1 400 Bad Request"}),
    CaseName());

TEST_F(LocalAPIServerTest, BodyOfOneMebibyteIsServed)
{
    server.start();
    const QByteArray body = jsonOfLength(1048576);
    const QByteArray reply = exchange({authorised("POST", "/v1/tasks", body)});
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK"));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].body.size(), 1048576);
}

TEST_F(LocalAPIServerTest, EndlessHeaderIsRefusedWith431)
{
    server.start();
    const QByteArray reply = exchange({"GET /v1/projects HTTP/1.1\r\nX-Fill: " + QByteArray(40000, 'a')});
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 431 Request Header Fields Too Large")) << reply.left(80).constData();
    EXPECT_TRUE(handled.empty());
}

TEST_F(LocalAPIServerTest, SlowSenderGets408AndIsDisconnected)
{
    server.start();
    const QByteArray reply = exchange({"GET /v1/projects HTTP/1.1\r\n"});
    EXPECT_TRUE(closedByServer);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 408 Request Timeout"));
    EXPECT_TRUE(reply.endsWith(R"({"error":"Too slow."})"));
    EXPECT_TRUE(handled.empty());
}

TEST_F(LocalAPIServerTest, HalfAHeaderThenEndOfSendingClosesWithoutReply)
{
    server.start();
    const QByteArray reply = exchange({"GET /v1/proj"}, 3s, true);
    EXPECT_TRUE(closedByServer);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_TRUE(handled.empty());
}

TEST_F(LocalAPIServerTest, AnAnsweredConnectionGetsNothingFromTheWatchdog)
{
    server.start();
    const auto client = connectTo(server);
    client->write(authorised("GET", "/v1/projects"));
    QByteArray received = replyTo(*client);
    ASSERT_EQ(client->state(), QAbstractSocket::UnconnectedState);
    // A silent connection made afterwards gets its 408 only once the answered
    // one's watchdog would have fired too.
    EXPECT_TRUE(exchange({}).startsWith("HTTP/1.1 408"));
    received += client->readAll();
    EXPECT_EQ(received.count("HTTP/1.1"), 1);
}

TEST_F(LocalAPIServerTest, AHeadNotInByItsDeadlineGets408ThoughTheRequestHasTimeLeft)
{
    LocalAPIServer strict([](const HTTPRequest&) { return HTTPResponse::json(QJsonObject{}, 200); }, nullptr,
                          {.head = 200ms, .request = 1h});
    strict.start();
    const auto client = connectTo(strict);
    deliver(*client, "GET /v1/projects HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_TRUE(replyTo(*client).startsWith("HTTP/1.1 408 Request Timeout"));
    EXPECT_EQ(client->state(), QAbstractSocket::UnconnectedState);
}

TEST_F(LocalAPIServerTest, AHeadInTimeLeavesTheBodyTheRequestsTime)
{
    std::vector<QByteArray> bodies;
    LocalAPIServer strict(
        [&](const HTTPRequest& request) {
            bodies.push_back(request.body);
            return HTTPResponse::json(QJsonObject{}, 200);
        },
        nullptr, {.head = 500ms, .request = 1h});
    strict.start();
    const QByteArray body = R"({"title":"a"})";
    const auto sender = connectTo(strict);
    deliver(*sender, "POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + strict.token().toUtf8() +
                         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
    // A silent connection made afterwards is closed only once the sender's head
    // deadline has passed too.
    const auto silent = connectTo(strict);
    EXPECT_TRUE(replyTo(*silent).startsWith("HTTP/1.1 408"));
    ASSERT_EQ(sender->state(), QAbstractSocket::ConnectedState);
    deliver(*sender, body);
    EXPECT_TRUE(replyTo(*sender).startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(bodies, std::vector<QByteArray>{body});
}

struct FloodRow {
    std::string name;
    // Idle connections made before the one that starts its head; as many are
    // made beyond the table's size.
    int older;
};

class IdleFlood : public LocalAPIServerTest, public testing::WithParamInterface<FloodRow> {};

TEST_P(IdleFlood, NeverLocksOutAClientWithTheToken)
{
    // Deadlines long enough that no connection here is closed by them.
    LocalAPIServer patient([](const HTTPRequest&) { return HTTPResponse::json(QJsonObject{}, 200); }, nullptr,
                           {.head = 1h, .request = 1h});
    patient.start();
    const QByteArray request =
        "GET /v1/projects HTTP/1.1\r\nAuthorization: Bearer " + patient.token().toUtf8() + "\r\n\r\n";
    const auto served = [&](QTcpSocket& client) {
        deliver(client, request);
        return replyTo(client).startsWith("HTTP/1.1 200 OK");
    };

    // Each connection beyond the table's size takes the place of the one that
    // has been silent longest, which is the oldest one...
    const int older = GetParam().older;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < LocalAPIServer::maxConnections + older; ++i)
        idle.push_back(connectTo(patient));
    for (int i = 0; i < older; ++i)
        EXPECT_TRUE(waitUntil([&] { return idle[size_t(i)]->state() == QAbstractSocket::UnconnectedState; }, 3s)) << i;
    // ...unless it has sent something since: a head on its way is not idle,
    // not even when every silent one is newer and may still be in its grace.
    const size_t sender = size_t(older);
    deliver(*idle[sender], request.left(12));

    const auto client = connectTo(patient);
    EXPECT_TRUE(served(*client));
    EXPECT_EQ(idle[sender]->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(idle[sender + 1]->state(), QAbstractSocket::UnconnectedState);
    for (size_t i = sender + 2; i < idle.size(); ++i)
        EXPECT_EQ(idle[i]->state(), QAbstractSocket::ConnectedState) << i;
    // The connection whose head was under way is served like any other.
    deliver(*idle[sender], request.mid(12));
    EXPECT_TRUE(replyTo(*idle[sender]).startsWith("HTTP/1.1 200 OK"));
}

// The sender is made among the first, or after all but one of the table's
// first connections, so that every silent one left is a newcomer that took a
// closed one's place.
INSTANTIATE_TEST_SUITE_P(Floods, IdleFlood,
                         testing::Values(FloodRow{"SenderAmongTheFirst", 8},
                                         FloodRow{"EverySilentOneNewerThanTheSender",
                                                  LocalAPIServer::maxConnections - 1}),
                         CaseName{});

namespace {

// A blocking loopback connection to `port`, or -1.
int dialled(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A connect the full listener never takes gives up rather than hangs.
    timeval patience{.tv_sec = 5, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// What one request on a connection of its own got back.
struct Exchanged {
    QByteArray reply;
    // The server's side acknowledged the request's bytes: they were waiting
    // in its receive queue. A client connection is in the server's table from
    // the handshake on, so a client that has not yet sent (its thread held up
    // between connect and send on a busy machine) is as silent as an idler
    // and may be closed before its request leaves.
    bool arrived = false;
};

// One request on a connection of its own, sent `pause` after connecting (as
// a client that prepares its request only then), and the whole reply.
Exchanged requested(quint16 port, const QByteArray& request, std::chrono::milliseconds pause)
{
    const int fd = dialled(port);
    if (fd < 0)
        return {};
    std::this_thread::sleep_for(pause);
    timeval patience{.tv_sec = 30, .tv_usec = 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    Exchanged exchanged;
    if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            exchanged.reply.append(buffer, got);
    }
    tcp_info info{};
    socklen_t size = sizeof info;
    exchanged.arrived = ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
                        info.tcpi_bytes_acked >= quint64(request.size());
    ::close(fd);
    return exchanged;
}

} // namespace

// Peers that connect while every place is taken and hang up before they
// are taken from the listener's queue leave sockets that are closed already
// when they are taken: they hold no place, so afterwards the table takes its
// full number of requests again, and only the one beyond it is turned away.
TEST_F(LocalAPIServerTest, PeersThatHangUpWhileQueuedLeaveEveryPlaceFree)
{
    std::vector<HTTPResponse::Deliver> held;
    // Every request is held by the handler, so none of them ever leaves its
    // place until the test lets it go; the grace keeps each idler's place.
    LocalAPIServer patient(
        [&held](const HTTPRequest&) {
            HTTPResponse response;
            response.awaited = [&held](QObject*, HTTPResponse::Deliver deliver) { held.push_back(std::move(deliver)); };
            return response;
        },
        nullptr, {.head = 1h, .request = 1h, .grace = 1h});
    patient.start();
    const quint16 port = patient.endpoint()->port;

    std::vector<std::unique_ptr<QTcpSocket>> holders;
    for (int i = 0; i < LocalAPIServer::maxConnections; ++i)
        holders.push_back(connectTo(patient));
    // Queued behind them, each hangs up and waits until the queued socket
    // on the server's side has seen it and closed too.
    constexpr int hangingUp = 20;
    for (int i = 0; i < hangingUp; ++i) {
        const int fd = dialled(port);
        ASSERT_GE(fd, 0);
        ::shutdown(fd, SHUT_WR);
        EXPECT_TRUE(waitUntil(
            [fd] {
                char byte;
                return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
            },
            5s))
            << i;
        ::close(fd);
    }
    // The holders go, and the queue is taken in.
    holders.clear();

    const QByteArray request =
        "GET /v1/projects HTTP/1.1\r\nAuthorization: Bearer " + patient.token().toUtf8() + "\r\n\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> requests;
    for (int i = 0; i < LocalAPIServer::maxConnections; ++i) {
        requests.push_back(connectTo(patient));
        requests.back()->write(request);
    }
    EXPECT_TRUE(waitUntil([&] { return held.size() == size_t(LocalAPIServer::maxConnections); }, 10s))
        << held.size() << " of " << LocalAPIServer::maxConnections << " requests found a place";
    // One beyond the table, when nothing in it may go, is closed at once.
    const auto beyond = connectTo(patient);
    deliver(*beyond, request);
    EXPECT_TRUE(replyTo(*beyond, 5s).isEmpty());
    EXPECT_EQ(beyond->state(), QAbstractSocket::UnconnectedState);
    for (const HTTPResponse::Deliver& deliverReply : held)
        deliverReply(HTTPResponse::json(QJsonObject{}, 200));
    for (const auto& client : requests)
        EXPECT_TRUE(replyTo(*client).startsWith("HTTP/1.1 200 OK"));
}

// A thousand connections that never send, made at once, hold up a client
// with the token for about one grace, not one for every table's worth of
// them: each has been connected, and could have sent, for as long as it
// waited in the listener's queue.
TEST_F(LocalAPIServerTest, AThousandIdleConnectionsDoNotHoldUpAClientWithTheToken)
{
    constexpr int idlers = 1000;
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < rlim_t(3 * idlers)) {
        files.rlim_cur = std::min(files.rlim_max, rlim_t(3 * idlers));
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    ASSERT_GE(files.rlim_cur, rlim_t(3 * idlers)) << "too few descriptors for the idlers";
    // A grace long enough that a grace for every table's worth of idlers
    // would take half a minute.
    LocalAPIServer patient([](const HTTPRequest&) { return HTTPResponse::json(QJsonObject{}, 200); }, nullptr,
                           {.head = 1h, .request = 1h, .grace = 1s});
    patient.start();
    const quint16 port = patient.endpoint()->port;
    const QByteArray request =
        "GET /v1/projects HTTP/1.1\r\nAuthorization: Bearer " + patient.token().toUtf8() + "\r\n\r\n";

    std::vector<int> silent;
    std::atomic<bool> allDialled = false;
    std::thread flood([&] {
        for (int i = 0; i < idlers; ++i)
            silent.push_back(dialled(port));
        allDialled = true;
    });
    ASSERT_TRUE(waitUntil([&] { return allDialled.load(); }, 60s));
    flood.join();

    std::atomic<bool> answered = false;
    Exchanged exchanged;
    std::thread client([&] {
        exchanged = requested(port, request, 0ms);
        answered = true;
    });
    EXPECT_TRUE(waitUntil([&] { return answered.load(); }, 10s)) << "the client with the token waited behind the idlers";
    // Served or not, the client ends within its own patience.
    (void)waitUntil([&] { return answered.load(); }, 60s);
    client.join();
    EXPECT_TRUE(exchanged.reply.startsWith("HTTP/1.1 200 OK")) << exchanged.reply.left(40).constData();
    for (const int fd : silent)
        if (fd >= 0)
            ::close(fd);
}

struct PauseRow {
    std::string name;
    std::chrono::milliseconds pause;
};

class ReconnectingIdlers : public LocalAPIServerTest, public testing::WithParamInterface<PauseRow> {};

// A client among 200 idlers that come straight back whenever closed is
// served, whether it sends at once or pauses first: a new connection is not
// closed to make room during its grace, and one whose request is waiting
// never is.
TEST_P(ReconnectingIdlers, NeverEvictAClientWhoseRequestIsWaitingOrThatPausesBeforeSending)
{
    LocalAPIServer patient([](const HTTPRequest&) { return HTTPResponse::json(QJsonObject{}, 200); }, nullptr,
                           {.head = 1h, .request = 1h});
    patient.start();
    const quint16 port = patient.endpoint()->port;
    const QByteArray request =
        "GET /v1/projects HTTP/1.1\r\nAuthorization: Bearer " + patient.token().toUtf8() + "\r\n\r\n";
    const std::chrono::milliseconds pause = GetParam().pause;

    std::atomic<bool> stop = false;
    std::atomic<bool> idlersGone = false;
    std::thread idlers([&] {
        reconnectingIdlers(
            200, [port] { return dialled(port); }, [&stop](int) { return !stop; });
        idlersGone = true;
    });
    // A request closed before its bytes arrived is sent again and counted as
    // lost: a client thread held up past the grace on a busy machine may
    // still lose one now and then, but not most.
    constexpr int requests = 60;
    constexpr int lossesTolerated = requests / 10;
    std::atomic<int> finished = 0;
    std::atomic<int> lost = 0;
    std::atomic<bool> clientGone = false;
    QList<QByteArray> failed;
    std::thread client([&] {
        while (finished < requests && lost <= lossesTolerated && !stop) {
            const Exchanged exchanged = requested(port, request, pause);
            if (!exchanged.arrived) {
                ++lost;
                continue;
            }
            if (!exchanged.reply.startsWith("HTTP/1.1 200 OK"))
                failed << exchanged.reply.left(40);
            ++finished;
        }
        clientGone = true;
    });
    const bool done = waitUntil([&] { return finished == requests || clientGone; }, 120s);
    stop = true;
    // The threads end once the loop has taken their last connections.
    (void)waitUntil([&] { return clientGone && idlersGone; }, 60s);
    client.join();
    idlers.join();
    ASSERT_TRUE(done);
    EXPECT_LE(lost, lossesTolerated) << "closed before their request arrived";
    EXPECT_EQ(finished, requests);
    EXPECT_TRUE(failed.isEmpty()) << failed.size() << " of " << requests << " failed, first: " << failed.value(0).constData();
}

INSTANTIATE_TEST_SUITE_P(Pauses, ReconnectingIdlers,
                         testing::Values(PauseRow{"SendingAtOnce", 0ms}, PauseRow{"PausingTenMilliseconds", 10ms},
                                         PauseRow{"PausingFiftyMilliseconds", 50ms}),
                         CaseName{});

TEST_F(LocalAPIServerTest, ARequestFollowedByTheEndOfSendingIsStillAnswered)
{
    server.start();
    const QByteArray reply = exchange({authorised("GET", "/v1/projects")}, 3s, true);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK")) << reply.constData();
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(LocalAPIServerTest, CurlIsServedAndRefusedLikeAnyClient)
{
    server.start();
    const QString address = "http://127.0.0.1:" + QString::number(server.endpoint()->port) + "/v1/projects";
    const auto curl = [&](const QStringList& headers) {
        QStringList arguments{"-s", "-w", "\n%{http_code}", address};
        for (const QString& header : headers)
            arguments += {"-H", header};
        QProcess process;
        process.start("curl", arguments);
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10s));
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString bearer = "Authorization: Bearer " + server.token();
    EXPECT_EQ(curl({bearer}), "{\"path\":\"\\/v1\\/projects\"}\n200");
    EXPECT_EQ(curl({bearer, "Origin: https://example.com"}),
              "{\"error\":\"Requests from web pages are refused.\"}\n403");
    EXPECT_EQ(curl({bearer, "Host: tavrin.example"}), "{\"error\":\"Requests must be addressed to 127.0.0.1.\"}\n403");
    EXPECT_EQ(curl({}), "{\"error\":\"Missing or wrong token.\"}\n401");
    EXPECT_EQ(handled.size(), 1u);
}
