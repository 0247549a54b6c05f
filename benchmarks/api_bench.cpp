// The agent API's speed over loopback on a bench of 500 projects and 50,000
// tasks: reads per second and their latency, the project list as the app
// keeps it against one built for every request, the kept list read while a
// task changes every 100 ms and the time it takes to follow one change, a
// create-then-undo pair, and what the MCP bridge adds to a tool call, through
// the real "tavrin --mcp" process. The server runs on this process's interface
// thread as in the app, which is watched for its longest hold; the clients
// run on threads of their own with plain blocking sockets, one request per
// connection as the server wants. Failed requests are counted apart, and a measurement with any failure
// prints no figure.

#include "bench_builder.h"
#include "hold_watch.h"
#include "resident_memory.h"
#include "sample_figures.h"

#include "agentapi/agent_api.h"
#include "agentapi/agent_changes.h"
#include "agentapi/agent_endpoint.h"
#include "agentapi/local_api_server.h"
#include "agentapi/project_list_cache.h"
#include "platform/defaults.h"
#include "time/time_keeper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

constexpr int connections = 8;
constexpr int readsPerConnection = 500;
// Building the list for every request is slow, so it gets fewer rounds.
constexpr int builtReadsPerConnection = 50;
constexpr int pairsPerConnection = 100;
// One task changes and is saved this often while the list is read, for long
// enough to see a few dozen changes.
constexpr auto changeInterval = 100ms;
constexpr int changingReadsPerConnection = 2'000;
constexpr int followRounds = 50;
constexpr int bridgeCalls = 300;
// A line far over the API's body limit, which the bridge must read and answer.
constexpr qsizetype bigLineBytes = 10 * 1024 * 1024;

// One request on a fresh connection; the reply's status, 0 when there was no
// HTTP reply.
int exchange(quint16 port, const QByteArray& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = 0;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t written = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += written;
        }
        // The server closes after its reply, so the reply is everything up to the end.
        QByteArray reply;
        char chunk[65536];
        for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
            reply.append(chunk, got);
        if (reply.startsWith("HTTP/1.1 "))
            status = reply.mid(9, 3).toInt();
    }
    if (fd >= 0)
        ::close(fd);
    return status;
}

QByteArray requestBytes(const QByteArray& method, const QByteArray& path, const AgentEndpoint& endpoint,
                        const QByteArray& client, const QByteArray& body = {})
{
    QByteArray bytes = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    bytes += "Authorization: Bearer " + endpoint.token.toLatin1() + "\r\n";
    bytes += "X-Tavrin-Client: " + client + "\r\n";
    if (!body.isEmpty())
        bytes += "Content-Type: application/json\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return bytes;
}

// Rate and median cover the rounds that went right; failures are counted apart.
struct Figures {
    double perSecond = 0;
    double medianMs = 0;
    int rounds = 0;
    int failures = 0;
};

// Runs `rounds` rounds on each of `clients` threads at once; a round answers
// whether it went right. Rate is good rounds per second of wall time.
Figures load(int clients, int rounds, const std::function<bool(int client)>& round)
{
    std::mutex mutex;
    std::vector<double> latencies;
    int failures = 0;
    const auto start = steady_clock::now();
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            int failed = 0;
            for (int r = 0; r < rounds; ++r) {
                const auto began = steady_clock::now();
                if (round(c))
                    mine.push_back(duration<double, std::milli>(steady_clock::now() - began).count());
                else
                    ++failed;
            }
            std::scoped_lock lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            failures += failed;
        });
    }
    threads.clear();
    const double seconds = duration<double>(steady_clock::now() - start).count();
    const double good = double(latencies.size());
    return {good / seconds, median(std::move(latencies)), clients * rounds, failures};
}

// One line to the bridge and its one reply line; empty when none came in time.
QByteArray roundTrip(QProcess& bridge, const QByteArray& line)
{
    bridge.write(line);
    const QDeadlineTimer deadline(60s);
    while (!bridge.canReadLine()) {
        if (deadline.hasExpired() || bridge.state() != QProcess::Running ||
            !bridge.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return bridge.readLine();
}

QByteArray messageLine(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray toolCallLine(int id, const QString& tool, const QJsonObject& arguments)
{
    return messageLine({{"jsonrpc", "2.0"},
                        {"id", id},
                        {"method", "tools/call"},
                        {"params", QJsonObject{{"name", tool}, {"arguments", arguments}}}});
}

struct BridgeFigures {
    Figures calls;   // list_projects one at a time
    Figures bigLine; // one line of bigLineBytes, refused with the API's 413
};

// list_projects through "tavrin --mcp" as an agent starts it, one call at a
// time, and one oversize line; the process finds this process's server through
// the endpoint file in the shared data folder.
BridgeFigures bridgeFigures()
{
    QProcess bridge;
    bridge.setProgram(QStringLiteral(TAVRIN_EXECUTABLE));
    bridge.setArguments({QStringLiteral("--mcp")});
    bridge.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge.start();
    BridgeFigures figures{.calls = {.rounds = bridgeCalls, .failures = bridgeCalls},
                          .bigLine = {.rounds = 1, .failures = 1}};
    if (!bridge.waitForStarted(10'000))
        return figures;
    const QByteArray initialized =
        roundTrip(bridge, messageLine({{"jsonrpc", "2.0"},
                                       {"id", 0},
                                       {"method", "initialize"},
                                       {"params", QJsonObject{{"protocolVersion", "2025-06-18"},
                                                              {"clientInfo", QJsonObject{{"name", "bench"}}}}}}));
    if (initialized.contains("\"result\"")) {
        bridge.write(messageLine({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}));
        const QByteArray call = toolCallLine(1, "list_projects", {});
        figures.calls =
            load(1, bridgeCalls, [&](int) { return roundTrip(bridge, call).contains("\"isError\":false"); });
        const QByteArray big = toolCallLine(2, "create_project", {{"name", QString(bigLineBytes, u'x')}});
        figures.bigLine = load(1, 1, [&](int) { return roundTrip(bridge, big).contains("Body too large."); });
    }
    bridge.closeWriteChannel();
    if (!bridge.waitForFinished(10'000))
        bridge.kill();
    return figures;
}

// One line of the summary: the figure, or how many requests failed instead.
void report(const char* label, const Figures& figures, const char* unit)
{
    if (figures.failures > 0)
        std::printf("%-29s failed: %d of %d, no figure\n", label, figures.failures, figures.rounds);
    else
        std::printf("%-29s %8.0f %s/s, median %7.2f ms\n", label, figures.perSecond, unit, figures.medianMs);
}

// The first task of each project: retitling one changes its project's next action.
QList<ProjectTask*> firstTasks(ModelContext& context)
{
    return context.fetch<ProjectTask>(StoreRequest{.limit = hugeBench.projects}).value_or(QList<ProjectTask*>{});
}

// What one task change costs the project list, as medians in milliseconds: the
// whole list built from the bench, as every change needed before the list kept
// a record per project, and the kept list brought up to date. The changes are
// rolled back at the end.
struct FollowFigures {
    double builtMs = 0;
    double updatedMs = 0;
};

// The kept list's reply once it is whole, the event loop turning while the
// list is written in slices.
HTTPResponse wholeReply(ProjectListCache& kept, const AgentAPI& services)
{
    HTTPResponse reply = kept.reply(services);
    if (!reply.awaited)
        return reply;
    QObject receiver;
    std::optional<HTTPResponse> given;
    reply.awaited(&receiver, [&given](const HTTPResponse& whole) { given = whole; });
    while (!given)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return *given;
}

FollowFigures followFigures(ModelContext& context, const AgentAPI& services)
{
    const auto timed = [](const std::function<void()>& work) {
        const auto start = steady_clock::now();
        work();
        return duration<double, std::milli>(steady_clock::now() - start).count();
    };
    ProjectListCache kept(context);
    const QList<ProjectTask*> tasks = firstTasks(context);
    std::vector<double> built, updated;
    wholeReply(kept, services);
    for (int round = 0; round < followRounds && !tasks.isEmpty(); ++round) {
        built.push_back(timed([&] { ProjectListCache::fresh(services); }));
        tasks[round % tasks.size()]->setTitle(QStringLiteral("Followed %1").arg(round));
        updated.push_back(timed([&] { wholeReply(kept, services); }));
    }
    if (!context.rollback())
        qFatal("could not roll the followed changes back");
    return {median(std::move(built)), median(std::move(updated))};
}

// Keeps everything the bench writes away from the user's folders.
void pinFolders(const QTemporaryDir& home)
{
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        ::setenv(name, qPrintable(home.path()), 1);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        qFatal("no temporary folder");
    pinFolders(home);
    QCoreApplication app(argc, argv);

    auto context = ModelContext::open({StoreConfiguration{
        QStringLiteral("bench"), buildBench(home.filePath(QStringLiteral("bench.store")), hugeBench), benchSchema()}});
    if (!context)
        qFatal("%s", qPrintable(context.error().message()));
    const std::unique_ptr<TimeKeeper> clock = TimeKeeper::forApplication(**context, Defaults::standard());
    AgentChanges changes;
    const AgentAPI services{.context = context->get(), .clock = clock.get(), .changes = &changes};

    // Reads go through the app's handler. Creations would meet its limit of 30
    // a minute, so the create-then-undo pairs go through the router without a
    // write limiter; without the kept project list too, so project lists read
    // through it are built for every request.
    const auto limited = AgentAPI::requestHandler(services);
    const auto unlimited = [services](const HTTPRequest& request) {
        AgentAPI api = services;
        api.now = QDateTime::currentDateTimeUtc();
        api.calendar = Calendar::current();
        return api.handle(request);
    };
    bool withoutLimiter = false;
    LocalAPIServer server(
        [&](const HTTPRequest& request) { return withoutLimiter ? unlimited(request) : limited(request); });
    server.start();
    const std::optional<AgentEndpoint> endpoint = AgentEndpoint::load();
    if (!endpoint)
        qFatal("the server wrote no endpoint file");

    // Someone at the window retitles a task and it is saved, again and again.
    const QList<ProjectTask*> changing = firstTasks(**context);
    int taskChanges = 0;
    QTimer changer;
    changer.setInterval(changeInterval);
    QObject::connect(&changer, &QTimer::timeout, &changer, [&] {
        changing[taskChanges % changing.size()]->setTitle(QStringLiteral("Changed %1").arg(taskChanges));
        ++taskChanges;
        if (!saveBench(**context))
            qFatal("could not save a changed task");
    });

    bool failed = false;
    // While the kept list is read, still and changing.
    HoldWatch watch;
    watch.start();
    double readsHold = 0;
    std::jthread driver([&] {
        const QByteArray read = requestBytes("GET", "/v1/projects", *endpoint, "bench");
        const Figures reads =
            load(connections, readsPerConnection, [&](int) { return exchange(endpoint->port, read) == 200; });
        QMetaObject::invokeMethod(
            &changer, [&] { changer.start(); }, Qt::BlockingQueuedConnection);
        const Figures changingReads =
            load(connections, changingReadsPerConnection, [&](int) { return exchange(endpoint->port, read) == 200; });
        int changesMade = 0;
        FollowFigures follow;
        QMetaObject::invokeMethod(
            &changer,
            [&] {
                changer.stop();
                readsHold = watch.longestMilliseconds();
                watch.stop();
                changesMade = taskChanges;
                follow = followFigures(**context, services);
            },
            Qt::BlockingQueuedConnection);
        // A route that does little, for what the server itself costs.
        const QByteArray small = requestBytes("GET", "/v1/categories", *endpoint, "bench");
        const Figures smallReads =
            load(connections, readsPerConnection, [&](int) { return exchange(endpoint->port, small) == 200; });
        // An agent that polls the timer asks the store for the open runs.
        const QByteArray timer = requestBytes("GET", "/v1/timer", *endpoint, "bench");
        const Figures timerReads =
            load(connections, readsPerConnection, [&](int) { return exchange(endpoint->port, timer) == 200; });
        // The week asks the store for a few days' plans out of thousands.
        const QByteArray week = requestBytes("GET", "/v1/week", *endpoint, "bench");
        const Figures weekReads =
            load(connections, readsPerConnection, [&](int) { return exchange(endpoint->port, week) == 200; });

        QMetaObject::invokeMethod(
            &app, [&] { withoutLimiter = true; }, Qt::BlockingQueuedConnection);
        const Figures builtReads =
            load(connections, builtReadsPerConnection, [&](int) { return exchange(endpoint->port, read) == 200; });
        const QByteArray task = R"({"project":"Project 0","title":"Bench task"})";
        const Figures pairs = load(connections, pairsPerConnection, [&](int client) {
            const QByteArray name = "bench-" + QByteArray::number(client);
            return exchange(endpoint->port, requestBytes("POST", "/v1/tasks", *endpoint, name, task)) == 201 &&
                   exchange(endpoint->port, requestBytes("POST", "/v1/undo", *endpoint, name, "{}")) == 200;
        });
        QMetaObject::invokeMethod(
            &app, [&] { withoutLimiter = false; }, Qt::BlockingQueuedConnection);

        const Figures direct = load(1, bridgeCalls, [&](int) { return exchange(endpoint->port, read) == 200; });
        const BridgeFigures bridged = bridgeFigures();

        std::printf("agent API on a bench of %d projects and %d tasks, %d connections at a time\n", hugeBench.projects,
                    hugeBench.tasks, connections);
        report("GET /v1/projects:", reads, "requests");
        report("GET /v1/projects, built:", builtReads, "requests");
        if (reads.failures == 0 && builtReads.failures == 0)
            std::printf("the kept list answers %.1f times as many\n", reads.perSecond / builtReads.perSecond);
        report("GET /v1/projects, changing:", changingReads, "requests");
        std::printf("(aim 2000 requests/s; %d tasks changed and saved, one every %lld ms)\n", changesMade,
                    qlonglong(changeInterval.count()));
        std::printf("longest hold of the interface thread while the kept list is read: %.1f ms (aim: at most 50 ms)\n",
                    readsHold);
        std::printf("after one task change, the whole list built: %.2f ms, the kept list brought up to date: %.3f ms\n",
                    follow.builtMs, follow.updatedMs);
        report("GET /v1/categories:", smallReads, "requests");
        report("GET /v1/timer:", timerReads, "requests");
        report("GET /v1/week:", weekReads, "requests");
        report("POST /v1/tasks + /v1/undo:", pairs, "pairs");
        std::printf("(the create-then-undo pairs bypass the write limiter)\n");
        report("list_projects directly:", direct, "calls");
        report("list_projects via tavrin --mcp:", bridged.calls, "calls");
        if (direct.failures == 0 && bridged.calls.failures == 0)
            std::printf("the bridge adds %.2f ms to a call\n", bridged.calls.medianMs - direct.medianMs);
        report("10 MiB line via tavrin --mcp:", bridged.bigLine, "lines");
        failed = reads.failures + changingReads.failures + builtReads.failures + smallReads.failures + pairs.failures +
                     direct.failures + bridged.calls.failures + bridged.bigLine.failures >
                 0;
        std::printf("memory after: %.0f MB\n", residentMegabytes());
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int status = app.exec();
    driver.join();
    server.stop();
    return status != 0 || failed ? 1 : 0;
}
