// The real app under the faults a user's machine brings: killed outright while
// it works, and started twice at the same moment. Writes reach it the way
// coding agents send them, over loopback through the endpoint file.

#include "agent_api_call.h"
#include "tavrin_process.h"

#include "app/store_container.h"
#include "model/project_task.h"
#include "model/time_session.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/compact_json.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <array>
#include <csignal>
#include <sched.h>
#include <sys/stat.h>
#include <tuple>

namespace {

using namespace std::chrono_literals;

class AppReliability : public TavrinProcess {
protected:
    // Replacing a file gives it a new inode as well as a new time; a missing
    // file reads as all zeros.
    using FileIdentity = std::tuple<ino_t, time_t, long>;
    static FileIdentity identity(const QString& path)
    {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return {info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }

    // Waits for a run's own endpoint, not the file a killed run left behind
    // (`left`): the new run keeps the token it finds there, and its port may
    // well be the same again, so only the file's identity tells them apart.
    std::optional<AgentEndpoint> waitForNewEndpoint(const QProcess& app, FileIdentity left = {}) const
    {
        std::optional<AgentEndpoint> endpoint;
        // What was read is the new file's only when the same file was there
        // before and after the reading.
        const auto readNew = [&] {
            const FileIdentity before = identity(endpointPath());
            endpoint = AgentEndpoint::load(endpointPath());
            if (!endpoint || before == left || identity(endpointPath()) != before)
                endpoint.reset();
            return endpoint.has_value();
        };
        waitUntil([&] { return readNew() || app.state() == QProcess::NotRunning; });
        return endpoint;
    }

    std::optional<QDateTime> heartbeat() const
    {
        return Defaults(settingsPath()).dateValue(DefaultsKeys::timeHeartbeat);
    }
};

TEST_F(AppReliability, KilledWhileTheClockRunsAndWhileSavingItKeepsEveryAnsweredWrite)
{
    // The demo bench may bring runs of its own, all of them earlier.
    const QDateTime testStart = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto app = start(Host::user);
    const auto endpoint = waitForNewEndpoint(*app);
    ASSERT_TRUE(endpoint) << "the app published no endpoint";

    const QString project = QStringLiteral("Crash bench");
    const auto created = agentCall(*endpoint, "POST", "/v1/projects", compactJson({{"name", project}}));
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 201) << created->body.constData();
    const auto started = agentCall(*endpoint, "POST", "/v1/timer/start", compactJson({{"project", project}}));
    ASSERT_TRUE(started);
    ASSERT_LT(started->status, 300) << started->body.constData();
    ASSERT_TRUE(waitUntil([&] { return heartbeat().has_value(); }, 60s)) << "no heartbeat came";

    // A burst of writes, each answered; the last one is still on its way when
    // the app dies.
    QStringList answered;
    for (int i = 0; i < 8; ++i) {
        const QString title = QStringLiteral("Answered %1").arg(i);
        const auto reply =
            agentCall(*endpoint, "POST", "/v1/tasks", compactJson({{"project", project}, {"title", title}}));
        ASSERT_TRUE(reply);
        ASSERT_LT(reply->status, 300) << reply->body.constData();
        answered.append(title);
    }
    QTcpSocket pending;
    pending.connectToHost(QHostAddress::LocalHost, endpoint->port);
    ASSERT_TRUE(pending.waitForConnected(10'000));
    pending.write(agentRequestBytes(*endpoint, "POST", "/v1/tasks",
                                    compactJson({{"project", project}, {"title", QStringLiteral("In flight")}})));
    ASSERT_TRUE(pending.waitForBytesWritten(10'000));
    ::kill(pid_t(app->processId()), SIGKILL);
    ASSERT_TRUE(app->waitForFinished(10'000));
    const std::optional<QDateTime> lastHeartbeat = heartbeat();
    ASSERT_TRUE(lastHeartbeat);

    // The next start finds the run open and closes it at the last heartbeat.
    const FileIdentity leftFile = identity(endpointPath());
    const auto restarted = start(Host::user);
    const auto again = waitForNewEndpoint(*restarted, leftFile);
    ASSERT_TRUE(again) << "the restarted app published no endpoint";
    const auto timer = agentCall(*again, "GET", "/v1/timer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(QJsonDocument::fromJson(timer->body).object().value("running"), QJsonValue(false))
        << timer->body.constData();
    restarted->terminate();
    ASSERT_TRUE(restarted->waitForFinished(30'000));

    Defaults defaults(settingsPath());
    auto [context, origin] = StoreContainer::openIn(dataFolder(), defaults);
    ASSERT_EQ(origin, StoreContainer::Origin::kept);
    QStringList titles;
    const QList<ProjectTask*> tasks = context->fetch<ProjectTask>().value();
    for (const ProjectTask* task : tasks)
        titles.append(task->title());
    for (const QString& title : answered)
        EXPECT_TRUE(titles.contains(title)) << qPrintable(title);
    QList<TimeSession*> runs = context->fetch<TimeSession>().value();
    runs.removeIf([&](const TimeSession* run) { return run->start() < testStart; });
    ASSERT_EQ(runs.size(), 1);
    ASSERT_TRUE(runs[0]->end());
    EXPECT_LE(std::abs(runs[0]->end()->msecsTo(*lastHeartbeat)), 1000)
        << qPrintable(runs[0]->end()->toString(Qt::ISODateWithMs)) << " "
        << qPrintable(lastHeartbeat->toString(Qt::ISODateWithMs));
}

// Agents read far more than they write: a read must cost no write of the
// settings file, which each time takes its lock and replaces the file.
TEST_F(AppReliability, AnAgentsReadsLeaveTheSettingsFileAlone)
{
    const auto app = start(Host::user);
    const auto endpoint = waitForNewEndpoint(*app);
    ASSERT_TRUE(endpoint) << "the app published no endpoint";
    const auto settings = [&] {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The start's own writes end with the carrying over of planned days.
    ASSERT_TRUE(waitUntil([&] { return settings().contains("didCarryPlannedDays=true"); }));
    const QByteArray before = settings();
    const FileIdentity beforeIdentity = identity(settingsPath());

    // Each reply comes after whatever the request before it had the app write.
    for (int i = 0; i < 3; ++i) {
        const auto reply = agentCall(*endpoint, "GET", "/v1/projects");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body.constData();
    }
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(identity(settingsPath()), beforeIdentity);

    // The time of the last contact still outlives the run.
    app->terminate();
    ASSERT_TRUE(app->waitForFinished(30'000));
    EXPECT_TRUE(Defaults(settingsPath()).dateValue(DefaultsKeys::lastAgentContactAt).has_value())
        << settings().constData();
}

// One processor of those this test may use, for starts that must interleave.
int sharedProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                return cpu;
    return 0;
}

// Each pair finds what a crash leaves (the socket and the endpoint file of a
// killed run), with fresh data folders in every other trial. Both starts share
// one processor, as on a busy machine, so that their starts interleave. One
// start runs the app on the store on disk; the other hands it its link (or
// refuses) and ends; the endpoint file that stays is the running one's.
TEST_F(AppReliability, OfTwoStartsAtTheSameMomentExactlyOneRuns)
{
    const QString link = QStringLiteral("tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const int processor = sharedProcessor();
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        if (trial % 2 == 0) {
            ASSERT_TRUE(QDir(home.path(QStringLiteral("data"))).removeRecursively());
            ASSERT_TRUE(QDir(home.path(QStringLiteral("config"))).removeRecursively());
        }
        std::array<std::unique_ptr<QProcess>, 2> starts;
        for (auto& app : starts) {
            app = std::make_unique<QProcess>();
            app->setProcessEnvironment(environment(Host::user));
            app->setChildProcessModifier([processor] {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(processor, &set);
                ::sched_setaffinity(0, sizeof set, &set);
            });
        }
        const FileIdentity leftFile = identity(endpointPath());
        for (auto& app : starts)
            app->start(QStringLiteral(TAVRIN_EXECUTABLE), {link});

        std::array<QByteArray, 2> logs;
        const auto gaveWay = [&](int i) {
            logs[i] += starts[i]->readAllStandardError();
            return starts[i]->state() == QProcess::NotRunning || logs[i].contains("does not open your bench");
        };
        ASSERT_TRUE(waitUntil([&] { return gaveWay(0) || gaveWay(1); }));
        const int loser = gaveWay(0) ? 0 : 1;
        QProcess& winner = *starts[1 - loser];
        QByteArray& winnerLog = logs[1 - loser];
        const auto endpoint = waitForNewEndpoint(winner, leftFile);
        ASSERT_TRUE(endpoint) << winnerLog.constData();
        ASSERT_EQ(winner.state(), QProcess::Running);
        EXPECT_FALSE(gaveWay(1 - loser)) << winnerLog.constData();

        // A start that forwarded ends at once with status 0, and its link
        // reaches the running app beside the running app's own.
        if (starts[loser]->state() == QProcess::NotRunning) {
            EXPECT_EQ(starts[loser]->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(starts[loser]->exitCode(), 0) << logs[loser].constData();
            EXPECT_TRUE(waitUntil([&] {
                winnerLog += winner.readAllStandardError();
                return winnerLog.count("Opening " + link.toUtf8()) == 2;
            })) << winnerLog.constData();
        }

        // The endpoint is the winner's, and its store is the one on disk.
        const auto projects = agentCall(*endpoint, "GET", "/v1/projects");
        ASSERT_TRUE(projects);
        EXPECT_EQ(projects->status, 200);
        winnerLog += winner.readAllStandardError();
        EXPECT_FALSE(winnerLog.contains("Could not open the store")) << winnerLog.constData();
        for (auto& app : starts) {
            app->kill();
            app->waitForFinished(10'000);
        }
    }
}

} // namespace
