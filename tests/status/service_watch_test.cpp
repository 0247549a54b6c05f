#include "support/status_feed_documents.h"

#include "model/tavrin_service.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/http_transport.h"
#include "platform/log_ring.h"
#include "platform/notifier.h"
#include "status/service_watch.h"

#include "support/case_name.h"
#include "support/loopback_http_server.h"
#include "support/notification_server_stand_in.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ServiceSnapshot watching(const QString& serviceID, std::optional<QString> alerted = std::nullopt)
{
    TavrinService service(QUuid::createUuid(), serviceID);
    service.setLastAlertedIndicator(std::move(alerted));
    return ServiceSnapshot(service);
}

ServiceState stateOf(const QString& id, ServiceIndicator indicator, const QString& detail = {})
{
    return {.id = id, .indicator = indicator, .detail = detail, .incidents = {}};
}

struct Alert {
    QString title;
    QString body;
    friend bool operator==(const Alert&, const Alert&) = default;
};

struct Recorded {
    QUuid id;
    std::optional<ServiceIndicator> level;
    friend bool operator==(const Recorded&, const Recorded&) = default;
};

// A watch whose feeds answer with `next` (or hold their answer while
// `holding`), whose alerts and recorded levels are kept here.
class ServiceWatchTest : public testing::Test {
protected:
    ServiceWatchTest()
        : defaults(folder.filePath(u"settings.ini"_s)),
          watch(defaults, transport, ServiceWatch::Hooks{
                              .fetch =
                                  [this](const QList<ServiceDef>& entries, QObject*, StatusFetch::Done done) {
                                      fetched.append(entries);
                                      if (holding)
                                          held = std::move(done);
                                      else
                                          done(next);
                                  },
                              .announce =
                                  [this](const QString& title, const QString& body) {
                                      alerts.append({title, body});
                                  },
                              .clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC); },
                          })
    {
        watch.setRecord(
            [this](const QUuid& id, std::optional<ServiceIndicator> level, QObject*, ServiceWatch::RecordDone done) {
                recorded.append({id, level});
                done(recordFailure ? std::unexpected(*recordFailure) : std::expected<void, QString>());
            });
    }

    QTemporaryDir folder;
    Defaults defaults;
    HTTPTransport transport;
    QHash<QString, ServiceState> next;
    bool holding = false;
    StatusFetch::Done held;
    QList<QList<ServiceDef>> fetched;
    QList<Alert> alerts;
    QList<Recorded> recorded;
    std::optional<QString> recordFailure;
    ServiceWatch watch;
};

// One platform through a run of checks: what each check alerts and the level
// left marked as told at the end.
struct LevelRun {
    std::string name;
    std::optional<QString> alertedBefore;
    QList<ServiceIndicator> levels;
    QList<QList<QString>> titles;
    std::optional<QString> alertedAfter;
};

class LevelChanges : public ServiceWatchTest, public testing::WithParamInterface<LevelRun> {};

TEST_P(LevelChanges, AlertOncePerChangeOfTrouble)
{
    const LevelRun& run = GetParam();
    const ServiceSnapshot github = watching(u"github"_s, run.alertedBefore);
    holding = true;
    watch.setWatched({github});
    for (qsizetype i = 0; i < run.levels.size(); ++i) {
        alerts.clear();
        if (i > 0)
            watch.check();
        ASSERT_TRUE(held);
        std::exchange(held, {})({{u"github"_s, stateOf(u"github"_s, run.levels[i], u"Partial System Outage"_s)}});
        QList<QString> titles;
        for (const Alert& alert : alerts)
            titles.append(alert.title);
        EXPECT_EQ(titles, run.titles[i]) << "check " << i;
    }
    ASSERT_EQ(watch.watched().size(), 1);
    EXPECT_EQ(watch.watched().front().lastAlertedIndicator, run.alertedAfter);
    EXPECT_FALSE(watch.isChecking());
}

const QString majorTitle = u"GitHub — major outage"_s;
const QString minorTitle = u"GitHub — minor issue"_s;
const QString criticalTitle = u"GitHub — critical outage"_s;
const QString recoveryTitle = u"GitHub is operational again"_s;

INSTANTIATE_TEST_SUITE_P(
    , LevelChanges,
    testing::Values(
        LevelRun{"MajorOnceThenQuiet",
                 std::nullopt,
                 {ServiceIndicator::major, ServiceIndicator::major},
                 {{majorTitle}, {}},
                 u"major"_s},
        LevelRun{"AlreadyToldAtLaunch", u"major"_s, {ServiceIndicator::major}, {{}}, u"major"_s},
        LevelRun{"EveryChangeOfTroubleEitherWay",
                 std::nullopt,
                 {ServiceIndicator::major, ServiceIndicator::minor, ServiceIndicator::critical},
                 {{majorTitle}, {minorTitle}, {criticalTitle}},
                 u"critical"_s},
        LevelRun{"UnreadableKeepsTheLevelForTheRecovery",
                 std::nullopt,
                 {ServiceIndicator::minor, ServiceIndicator::unknown, ServiceIndicator::ok},
                 {{minorTitle}, {}, {recoveryTitle}},
                 std::nullopt},
        LevelRun{"OkAfterOkStoredIsQuiet", u"ok"_s, {ServiceIndicator::ok}, {{}}, u"ok"_s},
        LevelRun{"OkAfterUnknownStoredIsQuiet", u"unknown"_s, {ServiceIndicator::ok}, {{}}, u"unknown"_s},
        LevelRun{
            "StrangeStoredLevelCountsAsNone", u"degraded"_s, {ServiceIndicator::major}, {{majorTitle}}, u"major"_s},
        LevelRun{"StrangeStoredLevelAndOkIsQuiet", u"Major"_s, {ServiceIndicator::ok}, {{}}, u"Major"_s}),
    CaseName());

TEST_F(ServiceWatchTest, AlertsCarryTheDetailAndAreRecordedInOrder)
{
    const ServiceSnapshot github = watching(u"github"_s);
    const ServiceSnapshot stripe = watching(u"stripe"_s, u"critical"_s);
    const ServiceSnapshot gone = watching(u"no-longer-listed"_s);
    next = {{u"github"_s, stateOf(u"github"_s, ServiceIndicator::major, u"Partial System Outage"_s)},
            {u"stripe"_s, stateOf(u"stripe"_s, ServiceIndicator::ok, u"All services are online"_s)},
            {u"no-longer-listed"_s, stateOf(u"no-longer-listed"_s, ServiceIndicator::unknown, StatusFetch::noFeed)}};
    watch.setWatched({github, stripe, gone});

    EXPECT_EQ(alerts, (QList<Alert>{{majorTitle, u"Partial System Outage"_s}, {u"Stripe is operational again"_s, {}}}));
    EXPECT_EQ(recorded, (QList<Recorded>{{github.id, ServiceIndicator::major}, {stripe.id, std::nullopt}}));
    EXPECT_EQ(watch.states(), next);
    EXPECT_EQ(watch.checkedAt(), QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched[0].value(2).name, u"no-longer-listed"_s);
}

TEST_F(ServiceWatchTest, OneCheckAtATimeAndNoneWhileNothingIsWatched)
{
    watch.check();
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_EQ(watch.checkedAt(), std::nullopt);

    holding = true;
    watch.setWatched({watching(u"github"_s)});
    EXPECT_TRUE(watch.isChecking());
    watch.check();
    // A new platform while the check runs waits for the next one.
    watch.setWatched({watching(u"github"_s), watching(u"npm"_s)});
    EXPECT_EQ(fetched.size(), 1);

    std::exchange(held, {})({{u"github"_s, stateOf(u"github"_s, ServiceIndicator::ok)}});
    EXPECT_FALSE(watch.isChecking());
    watch.check();
    EXPECT_EQ(fetched.size(), 2);
    EXPECT_EQ(fetched[1].size(), 2);
}

TEST_F(ServiceWatchTest, ChangedOrderOrAlertedLevelsAloneDoNotStartOver)
{
    const ServiceSnapshot github = watching(u"github"_s);
    const ServiceSnapshot npm = watching(u"npm"_s);
    watch.setWatched({github, npm});
    ServiceSnapshot told = github;
    told.lastAlertedIndicator = u"minor"_s;
    watch.setWatched({told, npm});
    EXPECT_EQ(fetched.size(), 1);
    watch.setWatched({npm, told});
    EXPECT_EQ(fetched.size(), 2);
}

TEST_F(ServiceWatchTest, AFailedRecordIsLoggedAndNotAlertedAgain)
{
    LogRing::install();
    recordFailure = u"Supabase replied 500."_s;
    next = {{u"github"_s, stateOf(u"github"_s, ServiceIndicator::major)}};
    watch.setWatched({watching(u"github"_s)});
    watch.check();

    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(recorded.size(), 1);
    bool logged = false;
    for (const LogRing::Line& line : LogRing::lines())
        logged = logged || (line.category == u"services"_s &&
                            line.message == u"Could not record the alert for github: Supabase replied 500."_s);
    EXPECT_TRUE(logged);
}

// The app's own watch: the feeds at the address the settings give, the
// alert through the desktop's notification service, and its click.
TEST(ServiceWatchOnTheDesktop, AnOutageReachesTheDesktopAndItsClickOpensServices)
{
    NotificationServerStandIn server;
    ASSERT_TRUE(server.isRunning());
    LoopbackHttpServer feeds([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Answer::json(200, FeedDocuments::summaryOutage);
    });
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    defaults.setData(DefaultsKeys::serviceStatusHosts,
                     u"{\"github\": \"%1\"}"_s.arg(feeds.baseAddress().toString()).toUtf8());
    QList<NotificationDestination> opened;
    QObject::connect(&Notifier::shared(), &Notifier::opened, &server,
                     [&opened](const NotificationDestination& destination) { opened.append(destination); });

    HTTPTransport transport;
    ServiceWatch watch(defaults, transport);
    watch.setWatched({watching(u"github"_s)});
    ASSERT_TRUE(waitUntil([&] { return server.shown().size() == 1; }));
    EXPECT_EQ(server.shown()[0].summary, majorTitle);
    EXPECT_EQ(server.shown()[0].body, u"Partial System Outage"_s);
    EXPECT_EQ(watch.states().value(u"github"_s).incidents.size(), 2);
    EXPECT_EQ(feeds.requests().value(0).path(), "/api/v2/summary.json");

    server.click(server.shown()[0].id);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList{NotificationDestination::toServices()});
}

} // namespace
