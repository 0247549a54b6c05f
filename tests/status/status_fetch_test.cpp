#include "support/status_feed_documents.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "status/service_hosts.h"
#include "status/service_status.h"
#include "status/status_fetch.h"

#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Answer = LoopbackHttpServer::Answer;

// Loopback feeds for every kind, each platform under a path of its own; a
// route without an answer stalls like a feed that hangs.
class StatusFetchTest : public testing::Test {
protected:
    StatusFetchTest()
        : server([this](const LoopbackHttpServer::Request& request) -> std::optional<Answer> {
              return routes.value(request.path(), Answer::json(404, "{}"));
          })
    {
    }

    // The catalog entry of `id`, read from this server: a standard page under
    // "/<id>", a feed of its own at its own path.
    ServiceDef entry(const QString& id) const
    {
        QUrl base = server.baseAddress();
        if (ServiceDef::forID(id).source.kind == ServiceSource::Kind::statuspage)
            base.setPath(u"/"_s + id);
        return ServiceHosts({{id, base}}).apply(ServiceDef::forID(id));
    }

    QHash<QString, ServiceState> fetch(const QList<ServiceDef>& entries, StatusFetch::Options options = {})
    {
        std::optional<QHash<QString, ServiceState>> result;
        QObject context;
        StatusFetch::fetchAll(
            transport, entries, &context, [&result](QHash<QString, ServiceState> states) { result = std::move(states); },
            options);
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(QHash<QString, ServiceState>());
    }

    QHash<QByteArray, std::optional<Answer>> routes;
    LoopbackHttpServer server;
    HTTPTransport transport;
};

TEST_F(StatusFetchTest, EachFeedReadsOnItsOwnWhateverTheOthersDo)
{
    QByteArray cut = FeedDocuments::summaryOutage;
    Answer closesMidBody = Answer::json(200, cut.left(cut.size() / 2));
    closesMidBody.declaredLength = cut.size();
    QByteArray huge = R"({"status": {"indicator": "none", "description": ")";
    huge += QByteArray(12 << 20, 'x') + R"("}})";
    const Answer html{.status = 200,
                      .headers = {{"Content-Type", "text/html"}},
                      .body = "<html><body>Down for maintenance</body></html>"};
    const QList<std::pair<QByteArray, std::optional<Answer>>> feeds{
        {"/github/api/v2/summary.json", Answer::json(200, FeedDocuments::summaryOutage)},
        {"/npm/api/v2/summary.json", html},
        {"/vercel/api/v2/summary.json", Answer::json(404, "{}")},
        {"/netlify/api/v2/summary.json", Answer::json(503, FeedDocuments::summaryOutage)},
        {"/anthropic/api/v2/summary.json", closesMidBody},
        {"/supabase/api/v2/summary.json", Answer::json(200, huge)},
        {"/public/currentevents", Answer::json(200, FeedDocuments::awsEvents)},
        {"/incidents.json", Answer::json(200, FeedDocuments::gcpIncidents)},
        {"/api/v4/current-status", Answer::json(200, FeedDocuments::herokuStatus)},
        {"/current", Answer::json(200, FeedDocuments::stripeCurrent)},
        {"/api/v2.0.0/current", Answer::json(200, FeedDocuments::slackCurrent)},
    };
    for (const auto& [path, answer] : feeds)
        routes.insert(path, answer);
    QList<ServiceDef> entries;
    for (const QString& id : {u"github"_s, u"npm"_s, u"vercel"_s, u"netlify"_s, u"anthropic"_s, u"supabase"_s, u"aws"_s,
                              u"google-cloud"_s, u"heroku"_s, u"stripe"_s, u"slack"_s})
        entries.append(entry(id));
    entries.append(ServiceDef::forID(u"no-such-platform"_s));

    const auto states = fetch(entries);

    const QList<std::tuple<QString, ServiceIndicator, QString>> expected{
        {u"github"_s, ServiceIndicator::major, u"Partial System Outage"_s},
        {u"npm"_s, ServiceIndicator::unknown, StatusFetch::unreachable},
        {u"vercel"_s, ServiceIndicator::unknown, StatusFetch::noAnswer},
        {u"netlify"_s, ServiceIndicator::unknown, StatusFetch::noAnswer},
        {u"anthropic"_s, ServiceIndicator::unknown, StatusFetch::unreachable},
        {u"supabase"_s, ServiceIndicator::unknown, StatusFetch::unreachable},
        {u"aws"_s, ServiceIndicator::minor, u"2 active events"_s},
        {u"google-cloud"_s, ServiceIndicator::major, u"2 active incidents"_s},
        {u"heroku"_s, ServiceIndicator::minor, u"Delayed builds"_s},
        {u"stripe"_s, ServiceIndicator::critical, u"Some services are down"_s},
        {u"slack"_s, ServiceIndicator::major, u"2 active incidents"_s},
        {u"no-such-platform"_s, ServiceIndicator::unknown, StatusFetch::noFeed},
    };
    EXPECT_EQ(states.size(), expected.size());
    for (const auto& [id, indicator, detail] : expected) {
        const ServiceState state = states.value(id);
        EXPECT_EQ(state.id, id);
        EXPECT_EQ(state.indicator, indicator) << qPrintable(id);
        EXPECT_EQ(state.detail, detail) << qPrintable(id);
        if (indicator == ServiceIndicator::unknown) {
            EXPECT_TRUE(state.incidents.isEmpty()) << qPrintable(id);
        }
    }
    // Links on the stand-in's host stay links; every feed was asked with a
    // plain GET, and the platform the catalog lacks was never asked.
    EXPECT_EQ(states.value(u"aws"_s).incidents.value(0).url, entry(u"aws"_s).statusPage);
    for (const LoopbackHttpServer::Request& request : server.requests())
        EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(server.requests().size(), 11);
}

TEST_F(StatusFetchTest, AFeedThatHangsIsGivenUpAtItsTimeLimit)
{
    routes.insert("/openai/api/v2/summary.json", std::nullopt);
    routes.insert("/github/api/v2/summary.json", Answer::json(200, FeedDocuments::summaryOutage));
    // The limit is made short here; the app's is ten seconds.
    const auto states = fetch({entry(u"openai"_s), entry(u"github"_s)}, {.timeout = std::chrono::seconds(2)});
    EXPECT_EQ(states.value(u"openai"_s).detail, StatusFetch::unreachable);
    EXPECT_EQ(states.value(u"github"_s).indicator, ServiceIndicator::major);
}

TEST_F(StatusFetchTest, AFeedWaitingForItsTurnAtABusyHostReadsAsIfAlone)
{
    // The client opens six connections to one host at most. Six feeds of this
    // one host go first and hold them, so the seventh waits for its turn:
    // longer than its time limit, and while another connection breaks off.
    const QByteArray cut = FeedDocuments::summaryOutage;
    Answer breaksOff = Answer::json(200, cut.left(cut.size() / 2));
    breaksOff.declaredLength = cut.size();
    const struct {
        const char* what;
        std::optional<Answer> sixth;
    } cases[] = {{"six that hang", std::nullopt}, {"five that hang and one that breaks off", breaksOff}};
    const QStringList first{u"openai"_s, u"github"_s, u"npm"_s, u"vercel"_s, u"netlify"_s, u"anthropic"_s};
    QList<ServiceDef> entries;
    for (const QString& id : first)
        entries.append(entry(id));
    entries.append(entry(u"supabase"_s));
    routes.insert("/supabase/api/v2/summary.json", Answer::json(200, FeedDocuments::summaryOutage));
    for (const auto& [what, sixth] : cases) {
        SCOPED_TRACE(what);
        for (const QString& id : first)
            routes.insert("/" + id.toLatin1() + "/api/v2/summary.json", id == first.back() ? sixth : std::nullopt);
        const qsizetype before = server.requests().size();

        const auto states = fetch(entries, {.timeout = std::chrono::seconds(2)});

        for (const QString& id : first)
            EXPECT_EQ(states.value(id).detail, StatusFetch::unreachable) << qPrintable(id);
        EXPECT_EQ(states.value(u"supabase"_s).indicator, ServiceIndicator::major);
        EXPECT_EQ(server.requests().size() - before, 7);
    }
}

TEST_F(StatusFetchTest, AnEmptyBatchAnswersAtOnce)
{
    bool answered = false;
    QObject context;
    StatusFetch::fetchAll(transport, {}, &context,
                          [&answered](const QHash<QString, ServiceState>& states) { answered = states.isEmpty(); });
    EXPECT_TRUE(answered);
}

TEST_F(StatusFetchTest, EndingTheContextStopsTheBatch)
{
    routes.insert("/github/api/v2/summary.json", std::nullopt);
    bool answered = false;
    auto context = std::make_unique<QObject>();
    StatusFetch::fetchAll(transport, {entry(u"github"_s)}, context.get(),
                          [&answered](const QHash<QString, ServiceState>&) { answered = true; });
    ASSERT_TRUE(waitUntil([this] { return server.requests().size() == 1; }));
    context.reset();
    // A later batch finishing is the barrier that the first had its chance.
    routes.insert("/npm/api/v2/summary.json",
                  Answer::json(200, R"({"status": {"indicator": "none", "description": "ok"}})"));
    EXPECT_EQ(fetch({entry(u"npm"_s)}).value(u"npm"_s).indicator, ServiceIndicator::ok);
    EXPECT_FALSE(answered);
}

TEST(ServiceHostSettings, TakeOnlyWebAddressesThatAreSafe)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    defaults.setData(DefaultsKeys::serviceStatusHosts, R"({"github": "http://127.0.0.1:9/gh",
        "npm": "http://status.example.com", "aws": "https://mirror.example.com", "slack": "file:///tmp/x"})");
    const ServiceHosts hosts = ServiceHosts::fromSettings(defaults);
    EXPECT_EQ(hosts.apply(ServiceDef::forID(u"github"_s)).statusPage, u"http://127.0.0.1:9/gh"_s);
    EXPECT_EQ(hosts.apply(ServiceDef::forID(u"aws"_s)).statusPage, u"https://mirror.example.com/health/status"_s);
    for (const QString& id : {u"npm"_s, u"slack"_s})
        EXPECT_EQ(hosts.apply(ServiceDef::forID(id)), ServiceDef::forID(id)) << qPrintable(id);
}

} // namespace
