/*
 * Checks the catalog of platforms and the value types around it: lookup by id, the feed address
 * derived from each definition, the ranking of levels, equality, and the settings that point a
 * platform at another host. The tests share no state; they work on definitions taken from
 * ServiceDef.
 */
#include "status/service_def.h"
#include "status/service_hosts.h"
#include "status/service_incident.h"
#include "status/service_status.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ServiceCatalog, LooksUpByExactId)
{
    // Equal sizes of the list and the lookup by id show that no two entries share an id. Both
    // numbers change when a platform is added or removed.
    EXPECT_EQ(ServiceDef::catalog().size(), 26);
    EXPECT_EQ(ServiceDef::byID().size(), 26);
    const ServiceDef github = ServiceDef::forID(u"github"_s);
    EXPECT_EQ(github.name, u"GitHub"_s);
    EXPECT_EQ(github.source, ServiceSource::statuspage(*github.statusPage));
    // Lookup respects case and does not fail: an id outside the catalog yields a definition that
    // uses the id as its name and has no page, hence no feed address.
    for (const QString& id : {u"GitHub"_s, QString()}) {
        const ServiceDef fallback = ServiceDef::forID(id);
        EXPECT_EQ(fallback.name, id);
        EXPECT_EQ(fallback.statusPage, std::nullopt);
        EXPECT_EQ(fallback.source, ServiceSource::statuspage({}));
        EXPECT_EQ(ServiceStatus::feedURL(fallback), std::nullopt);
    }
}

TEST(ServiceCatalog, EveryEntryHasAFeedOnItsOwnHost)
{
    for (const ServiceDef& entry : ServiceDef::catalog()) {
        const auto feed = ServiceStatus::feedURL(entry);
        // Fatal because feed is dereferenced next, so the loop ends at the first entry without
        // one.
        ASSERT_TRUE(feed) << qPrintable(entry.id);
        EXPECT_EQ(feed->scheme(), u"https"_s);
        EXPECT_EQ(feed->host(), QUrl(*entry.statusPage).host()) << qPrintable(entry.id);
    }
    EXPECT_EQ(ServiceStatus::feedURL(ServiceDef::forID(u"github"_s)),
              QUrl(u"https://www.githubstatus.com/api/v2/summary.json"_s));
    EXPECT_EQ(ServiceStatus::feedURL(ServiceDef::forID(u"aws"_s)),
              QUrl(u"https://health.aws.amazon.com/public/currentevents"_s));
}

TEST(ServiceCatalog, LevelsAndSources)
{
    EXPECT_EQ(fromRawText<ServiceIndicator>(u"critical"), ServiceIndicator::critical);
    EXPECT_EQ(fromRawText<ServiceIndicator>(u"Major"), std::nullopt);
    EXPECT_EQ(fromRawText<ServiceIndicator>(u"degraded"), std::nullopt);
    // Unknown ranks lowest, so one ok beside it wins; it remains only when nothing else is given.
    // An empty list is ok.
    EXPECT_EQ(worst({ServiceIndicator::unknown, ServiceIndicator::ok}), ServiceIndicator::ok);
    EXPECT_EQ(worst({ServiceIndicator::minor, ServiceIndicator::major}), ServiceIndicator::major);
    EXPECT_EQ(worst({ServiceIndicator::unknown, ServiceIndicator::unknown}), ServiceIndicator::unknown);
    EXPECT_EQ(worst({}), ServiceIndicator::ok);

    EXPECT_EQ(ServiceSource::statuspage(u"https://a.example"_s), ServiceSource::statuspage(u"https://a.example"_s));
    // Sources compare as text, so a capital in the host makes them differ.
    EXPECT_NE(ServiceSource::statuspage(u"https://a.example"_s), ServiceSource::statuspage(u"https://A.example"_s));
    EXPECT_NE(ServiceSource::statuspage({}), (ServiceSource{ServiceSource::Kind::aws, {}}));
    EXPECT_NE((ServiceSource{ServiceSource::Kind::aws, {}}), (ServiceSource{ServiceSource::Kind::gcp, {}}));

    const ServiceIncident incident{.id = u"a"_s, .name = u"b"_s, .latestUpdate = u"one"_s};
    ServiceIncident updated = incident;
    updated.latestUpdate = u"two"_s;
    // Equality takes in the update text, so a new update alone makes an incident count as changed.
    EXPECT_NE(incident, updated);
}

TEST(ServiceCatalog, SettingsMoveAPlatformToAnotherHost)
{
    const ServiceHosts hosts(
        {{u"github"_s, QUrl(u"http://127.0.0.1:8080"_s)}, {u"aws"_s, QUrl(u"http://127.0.0.1:8081"_s)}});
    const ServiceDef github = hosts.apply(ServiceDef::forID(u"github"_s));
    EXPECT_EQ(ServiceStatus::feedURL(github), QUrl(u"http://127.0.0.1:8080/api/v2/summary.json"_s));
    const ServiceDef aws = hosts.apply(ServiceDef::forID(u"aws"_s));
    // Only scheme, host and port are replaced; the path stays.
    EXPECT_EQ(aws.statusPage, u"http://127.0.0.1:8081/health/status"_s);
    EXPECT_EQ(ServiceStatus::feedURL(aws), QUrl(u"http://127.0.0.1:8081/public/currentevents"_s));
    // A platform without a setting comes back unchanged.
    EXPECT_EQ(hosts.apply(ServiceDef::forID(u"npm"_s)), ServiceDef::forID(u"npm"_s));
}

} // namespace
