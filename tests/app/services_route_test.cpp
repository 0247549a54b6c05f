#include "window_routes.h"

#include "support/status_feed_documents.h"

#include "model/tavrin_service.h"
#include "platform/defaults_keys.h"
#include "status/service_watch.h"
#include "status/watched_services.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// GET services through the real router, over the app-wide service watch
// following the platforms cached in the store, whose feeds are read from
// loopback stand-ins.
class ServicesRouteTest : public WindowRoutes {
protected:
    ServicesRouteTest()
        : feeds([](const LoopbackHttpServer::Request& request) -> std::optional<LoopbackHttpServer::Answer> {
              if (request.path() == "/github/api/v2/summary.json")
                  return LoopbackHttpServer::Answer::json(200, FeedDocuments::summaryOutage);
              return LoopbackHttpServer::Answer::json(404, "{}");
          })
    {
        const QString base = feeds.baseAddress().toString();
        defaults.setData(
            DefaultsKeys::serviceStatusHosts,
            QJsonDocument(QJsonObject{{u"github"_s, base + u"/github"_s}, {u"vercel"_s, base + u"/vercel"_s}})
                .toJson());
        // Already told of this outage, so the check posts no notice.
        watch(u"github"_s, 2, {u"Forge"_s, u"Kiln"_s})->setLastAlertedIndicator(u"major"_s);
        watch(u"gone-platform"_s, 0, {});
        watch(u"vercel"_s, 1, {u"Loom"_s});
        save();
    }

    TavrinService* watch(const QString& id, qint64 sortOrder, const QStringList& projects)
    {
        auto* row = context->insert(ModelObject::make<TavrinService>(QUuid::createUuid(), id));
        row->setSortOrder(sortOrder);
        row->setProjects(projects);
        return row;
    }

    QJsonObject services() { return json(call(u"GET"_s, u"/v1/services"_s)).toObject(); }

    static QStringList column(const QJsonObject& reply, const QString& key)
    {
        QStringList values;
        for (const QJsonValue& service : reply[u"services"_s].toArray())
            values.append(service[key].toString());
        return values;
    }

    LoopbackHttpServer feeds;
};

TEST_F(ServicesRouteTest, PlatformsComeByTheirPlaceUncheckedAtFirstThenAsTheWatchReadThem)
{
    ServiceWatch& watcher = wide.serviceWatch();
    watcher.setWatched(watchedServices(*context));

    // The feeds are being read: nothing is known yet.
    const QJsonObject unchecked = services();
    EXPECT_FALSE(unchecked.contains(u"checkedAt"_s));
    EXPECT_EQ(column(unchecked, u"name"_s), (QStringList{u"gone-platform"_s, u"Vercel"_s, u"GitHub"_s}));
    EXPECT_EQ(column(unchecked, u"status"_s), (QStringList{u"unknown"_s, u"unknown"_s, u"unknown"_s}));
    EXPECT_EQ(column(unchecked, u"detail"_s),
              (QStringList{u"Not checked yet."_s, u"Not checked yet."_s, u"Not checked yet."_s}));
    const QJsonArray first = unchecked[u"services"_s].toArray();
    EXPECT_FALSE(first[0].toObject().contains(u"statusPage"_s)) << "not in the catalog";
    EXPECT_EQ(first[2][u"statusPage"_s].toString(), u"https://www.githubstatus.com"_s);
    EXPECT_EQ(first[2][u"projects"_s].toArray(), (QJsonArray{u"Forge"_s, u"Kiln"_s}));
    EXPECT_EQ(first[2][u"incidents"_s].toArray(), QJsonArray());

    ASSERT_TRUE(waitUntil([&] { return watcher.checkedAt().has_value() && !watcher.isChecking(); }));
    const QJsonObject checked = services();
    EXPECT_EQ(checked[u"checkedAt"_s].toString(), isoSeconds(*watcher.checkedAt()));
    EXPECT_EQ(column(checked, u"name"_s), (QStringList{u"gone-platform"_s, u"Vercel"_s, u"GitHub"_s}));
    const QJsonObject github = checked[u"services"_s].toArray()[2].toObject();
    const ServiceState& read = watcher.states().value(u"github"_s);
    EXPECT_EQ(github[u"status"_s].toString(), u"major"_s);
    EXPECT_EQ(github[u"detail"_s].toString(), read.detail);
    const QJsonArray incidents = github[u"incidents"_s].toArray();
    ASSERT_EQ(incidents.size(), 2);
    EXPECT_EQ(incidents[0][u"name"_s].toString(), u"Incident with Git Operations"_s);
    EXPECT_EQ(incidents[0][u"status"_s].toString(), read.incidents[0].status);
    EXPECT_EQ(incidents[0][u"impact"_s].toString(), u"major"_s);
    EXPECT_EQ(incidents[0][u"startedAt"_s].toString(), u"2024-05-01T10:00:00Z"_s);
    EXPECT_EQ(incidents[0][u"latest"_s].toString(), read.incidents[0].latestUpdate);
    EXPECT_EQ(incidents[0][u"url"_s].toString(), u"https://stspg.io/x8wq2y3k"_s);
    // The feed's "javascript:" link never reaches an agent.
    EXPECT_FALSE(incidents[1].toObject().contains(u"url"_s));
    // A feed that could not be read says so in the watch's own words.
    const QJsonObject vercel = checked[u"services"_s].toArray()[1].toObject();
    EXPECT_EQ(vercel[u"status"_s].toString(), u"unknown"_s);
    EXPECT_EQ(vercel[u"detail"_s].toString(), watcher.states().value(u"vercel"_s).detail);
}

TEST_F(ServicesRouteTest, WithoutTheServersWindowStateTheStatusIsNotAvailable)
{
    withServerWindow = false;
    const HTTPResponse reply = call(u"GET"_s, u"/v1/services"_s);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(error(reply), u"Service status isn't available."_s);
    EXPECT_EQ(frontAsked, 0) << "no window is brought forward to read the status";
}

} // namespace
