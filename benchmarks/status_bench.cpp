// The platform status watch against loopback stand-ins of every kind of feed.
//
// A round: one check of all 26 catalog platforms by the app's own watch, each
// platform's feed on a server of its own, 10 of them answering only after
// 500 ms of the server's own time. Its reference is the same watch checking
// one platform that answers after 500 ms: the round should cost little more
// than its slowest feed, and stay under 1 s.
//
// Reading: each kind of feed's reader over the largest document it meets in
// practice, against parsing the same bytes as JSON alone. Aim: under 5 ms.

#include "model/tavrin_service.h"
#include "platform/defaults.h"
#include "platform/http_transport.h"
#include "run_collector.h"
#include "status/service_def.h"
#include "status/service_status.h"
#include "status/service_watch.h"
#include "support/status_feed_stand_in.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Also the count of leading ids that checkRounds indexes, so the catalog must hold at least this
// many platforms.
constexpr int slowFeeds = 10;
constexpr std::chrono::milliseconds slowAnswer{500};

// Gives each id a fresh random UUID, so two calls with the same ids yield services that differ in
// identity.
QList<ServiceSnapshot> watching(const QStringList& ids)
{
    QList<ServiceSnapshot> snapshots;
    for (const QString& id : ids)
        snapshots.append(ServiceSnapshot(TavrinService(QUuid::createUuid(), id)));
    return snapshots;
}

// Rounds of the watch over `ids`, the first `slow` of them answering late.
void checkRounds(benchmark::State& state, const QStringList& ids, int slow)
{
    StatusFeedStandIn feeds(ids);
    for (int n = 0; n < slow; ++n) {
        // The late answer carries the same kind of well-formed, all-well body with status 200.
        // Only its timing differs, so the late feeds can still pass the indicator check after the
        // loop.
        auto late = StatusFeedStandIn::Answer::json(200, StatusFeedStandIn::allWell(ids[n]));
        late.delay = slowAnswer;
        feeds.answer(ids[n], late);
    }
    // Settings go to a temporary folder, so a run leaves the user's own untouched. Locals are
    // destroyed in reverse order: the watch goes first, then the transport and the defaults it was
    // given, and the folder after them.
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    feeds.pointAt(defaults);
    HTTPTransport transport;
    ServiceWatch watch(defaults, transport, ServiceWatch::Hooks{.announce = [](const QString&, const QString&) {}});
    const QList<ServiceSnapshot> watched = watching(ids);
    for (auto _ : state) {
        // The first pass finds nothing watched and hands the list over; once the watch holds it,
        // later passes ask for a check. Setting up the watch and the transport stays outside the
        // timed loop.
        if (watch.watched().isEmpty())
            watch.setWatched(watched);
        else
            watch.check();
        // The wait is part of the timed work, since a round counts as over when isChecking turns
        // false. A wait that gives up fails the run instead of recording its time as a result.
        if (!waitUntil([&] { return !watch.isChecking(); })) {
            state.SkipWithError("the round did not end");
            return;
        }
    }
    // Runs after timing has ended, so it adds nothing to the figure. It sees the states the last
    // round left, and guards against a fast round that merely failed to read its feeds.
    for (const QString& id : ids)
        if (watch.states().value(id).indicator != ServiceIndicator::ok) {
            state.SkipWithError("a feed did not read as operational");
            return;
        }
}

// Feeds that are not of the statuspage kind come first, and both groups keep their catalog order.
// With five of them and ten late answers, the late ones are those five and the first five
// statuspage feeds.
QStringList catalogIDs()
{
    QStringList ids;
    for (const ServiceDef& entry : ServiceDef::catalog())
        ids.append(entry.id);
    // The late ones spread over every kind: the five feeds of their own first.
    std::ranges::stable_partition(
        ids, [](const QString& id) { return ServiceDef::forID(id).source.kind != ServiceSource::Kind::statuspage; });
    return ids;
}

void RoundOfTheCatalog(benchmark::State& state)
{
    checkRounds(state, catalogIDs(), slowFeeds);
}
// Real time is reported because the thread mostly waits, and CPU time would leave out the delays.
// The fixed count bounds the run: five rounds with a 500 ms answer take at least 2.5 s.
BENCHMARK(RoundOfTheCatalog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Its one feed is the late one, so this is the floor for a round. Ten late feeds asked one after
// another would need at least 5000 ms, ten times this; asked side by side they should stay near
// it.
void OneLateFeed(benchmark::State& state)
{
    checkRounds(state, {u"github"_s}, 1);
}
BENCHMARK(OneLateFeed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// ---- The largest documents each kind of feed sends.

QByteArray joined(int count, const std::function<QByteArray(int)>& item)
{
    // Calls item with 0 to count - 1 and puts a comma before each result but the first. joined(3,
    // number) gives [0,1,2], and a count of zero gives [].
    QByteArray out = "[";
    for (int n = 0; n < count; ++n)
        out += (n ? "," : "") + item(n);
    return out + "]";
}

// Returning a QByteArray is what lets the builders chain raw string literals with +, as two plain
// literals cannot be added.
QByteArray number(int n)
{
    return QByteArray::number(n);
}

// A large organisation's page: 250 components in groups, 12 open incidents
// with 15 updates each, 20 scheduled maintenances.
QByteArray largestSummary()
{
    // The minute stays within 10 to 59, so it has two digits and the time remains valid for
    // whatever n: 14 gives 24, and 50 wraps back to 10.
    const auto update = [](int n) {
        return R"({"id": "u)" + number(n) + R"(", "status": "monitoring", "body": "<p>We are seeing recovery in )" +
               R"(us-east and continue to watch error rates &amp; latency across the fleet.</p>", )" +
               R"("created_at": "2024-05-01T10:)" + number(10 + n % 50) + R"(:00.000Z", "affected_components": []})";
    };
    // Used for the incidents and again for the maintenances, so both lists carry 15 updates per
    // item, (12 + 20) * 15 = 480 in all. The ids inc0 to inc11 occur in both lists.
    const auto incident = [&](int n) {
        return R"({"id": "inc)" + number(n) + R"(", "name": "Degraded performance for component )" + number(n) +
               R"(", "status": "identified", "impact": "minor", "shortlink": "https://stspg.io/)" + number(n) +
               R"(", "started_at": "2024-05-01T10:00:00.000Z", "created_at": "2024-05-01T10:00:00.000Z", )" +
               R"("incident_updates": )" + joined(15, update) + "}";
    };
    // Integer division puts ten neighbours in one group: c0 to c9 share g0, and 250 components
    // fill g0 to g24.
    const auto component = [](int n) {
        return R"({"id": "c)" + number(n) + R"(", "name": "Component )" + number(n) +
               R"(", "status": "operational", "position": )" + number(n) + R"(, "description": null, "group_id": "g)" +
               number(n / 10) + R"(", "group": false})";
    };
    return R"({"page": {"id": "p", "name": "Big", "url": "https://status.example.com"}, "components": )" +
           joined(250, component) + R"(, "incidents": )" + joined(12, incident) + R"(, "scheduled_maintenances": )" +
           joined(20, incident) + R"(, "status": {"indicator": "minor", "description": "Minor Service Outage"}})";
}

// A bad day on AWS: 60 open events in many regions, 25 log entries each.
QByteArray largestAws()
{
    // Entries lie 60 apart, so the last of 25 is 1440 after the first. The timestamp is a bare
    // JSON number here, while the event's own date below is quoted.
    const auto entry = [](int n) {
        return R"({"message": "We continue to work on recovering the affected instances in the region.", )"
               R"("status": 1, "summary": "[Investigating]", "timestamp": )" +
               number(1714557600 + n * 60) + "}";
    };
    return joined(60, [&](int n) {
        return R"({"arn": "arn:aws:health:us-east-1::event/EC2/)" + number(n) + R"(", "date": ")" +
               number(1714557600 + n) +
               R"(", "region_name": "N. Virginia", "status": "1", )"
               R"("service": "ec2-us-east-1", "service_name": "Amazon EC2", )"
               R"("summary": "Increased API Error Rates", "event_log": )" +
               joined(25, entry) + R"(, "impacted_services": {}})";
    });
}

// Google Cloud's list holds its history: 800 incidents, 6 updates each,
// the latest three open.
QByteArray largestGcp()
{
    // Adding n to 10 keeps the minute at two digits without a wrap, since the six updates only
    // reach 15.
    const auto update = [](int n) {
        return R"({"created": "2024-05-01T10:)" + number(10 + n) +
               R"(:00+00:00", "modified": )"
               R"("2024-05-01T10:30:00+00:00", "when": "2024-05-01T10:30:00+00:00", "text": )"
               R"("**Summary:** Cloud SQL instances in us-central1 saw elevated error rates. )"
               R"(**Next update:** in 30 minutes.", "status": "SERVICE_OUTAGE", "affected_locations": )"
               R"([{"title": "Iowa, us-central1", "id": "us-central1"}]})";
    };
    return joined(800, [&](int n) {
        // The quotes belong to the second value, so an open incident gets a JSON null and a closed
        // one a string. Incidents 0, 1 and 2 are the open ones.
        const QByteArray end = n < 3 ? "null" : R"("2024-04-01T09:00:00+00:00")";
        return R"({"id": "inc)" + number(n) + R"(", "number": ")" + number(n) +
               R"(", "begin": "2024-04-01T08:00:00+00:00", "end": )" + end +
               R"(, "external_desc": "Cloud SQL unavailable in us-central1", "status_impact": "SERVICE_OUTAGE", )"
               R"("severity": "high", "service_name": "Cloud SQL", "updates": )" +
               joined(6, update) + R"(, "most_recent_update": )" + update(0) +
               R"(, "affected_products": [{"title": "Cloud SQL", "id": "hV87iK5DcEXKgWU2kDri"}], )"
               R"("uri": "incidents/inc)" +
               number(n) + R"("})";
    });
}

QByteArray largestHeroku()
{
    // Serves both the incidents and the scheduled list, which makes (20 + 10) * 10 = 300 updates.
    // Numbering restarts for the second list, so ids 2700 to 2709 appear in both.
    const auto incident = [](int n) {
        return R"({"id": )" + number(2700 + n) +
               R"(, "title": "Delayed builds in the US region", )"
               R"("state": "issue", "full_url": "https://status.heroku.com/incidents/)" +
               number(2700 + n) + R"(", "created_at": "2024-05-01T10:00:00.000Z", "updates": )" +
               joined(10,
                      [](int) {
                          return QByteArray(R"({"contents": "Engineers are working on the issue.", )"
                                            R"("update_type": "issue", "created_at": "2024-05-01T10:00:00Z"})");
                      }) +
               "}";
    };
    return R"({"status": [{"system": "Apps", "status": "yellow"}, {"system": "Data", "status": "green"}, )"
           R"({"system": "Tools", "status": "yellow"}], "incidents": )" +
           joined(20, incident) + R"(, "scheduled": )" + joined(10, incident) + "}";
}

QByteArray largestStripe()
{
    // The services are keys of one object, so joined, which makes an array, does not fit.
    // Multiples of 7 are degraded: 0, 7 and so on to 56, nine of the 60.
    QByteArray statuses;
    for (int n = 0; n < 60; ++n)
        statuses +=
            (n ? ", \"" : "\"") + QByteArray("service") + number(n) + "\": \"" + (n % 7 ? "up" : "degraded") + "\"";
    return R"({"largestatus": "degraded", "message": "Some services are degraded", "statuses": {)" + statuses +
           R"(}, "time": "2024-05-01T10:00:00Z"})";
}

QByteArray largestSlack()
{
    // Dates come in two forms, with a weekday on the incidents and in ISO style on the notes.
    // Fifteen incidents with twelve notes make 180 bodies.
    return R"({"status": "active", "date_created": "2024-06-04T17:05:00-07:00", "active_incidents": )" +
           joined(15,
                  [](int n) {
                      return R"({"id": )" + number(546 + n) +
                             R"(, "date_created": "Tue, 4 Jun 2024 17:05:00 +0000", )"
                             R"("title": "Messages may fail to send", "type": "outage", "status": "active", )"
                             R"("url": "https://slack-status.com/2024-06/)" +
                             number(n) + R"(", "services": ["Messaging", "Huddles"], "notes": )" +
                             joined(12,
                                    [](int) {
                                        return QByteArray(
                                            R"({"date_created": "2024-06-04T17:20:00Z", "body": )"
                                            R"("<p>We are still looking into messages that fail&nbsp;to send.</p>"})");
                                    }) +
                             "}";
                  }) +
           "}";
}

// The id picks the catalog entry to read with and also ends the benchmark names; document builds
// the body on demand.
struct Feed {
    const char* id;
    QByteArray (*document)();
};

constexpr Feed feeds[] = {
    {"github", largestSummary}, {"aws", largestAws},       {"google-cloud", largestGcp},
    {"heroku", largestHeroku},  {"stripe", largestStripe}, {"slack", largestSlack},
};

void readFeed(benchmark::State& state, const Feed& feed)
{
    // The document and the catalog entry are prepared before the loop, so only the reading is
    // timed.
    const QByteArray body = feed.document();
    const ServiceDef entry = ServiceDef::forID(QString::fromLatin1(feed.id));
    // Whole kilobytes, rounded down: 1500 bytes show as 1 KB.
    state.SetLabel(std::to_string(body.size() / 1024) + " KB");
    for (auto _ : state) {
        const auto reading = ServiceStatus::read(body, entry);
        if (!reading) {
            state.SkipWithError("the document did not read");
            return;
        }
        // Uses a value from the result so the compiler cannot drop the reading as unused work.
        benchmark::DoNotOptimize(reading->indicator);
    }
}

void parseFeedOnly(benchmark::State& state, const Feed& feed)
{
    // The builders use no clock or random input, so this body has the same bytes as the one
    // readFeed gets.
    const QByteArray body = feed.document();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(body).isNull());
}

// Registration and the final lookup both take the name from here; spelled apart, they could drift
// and the figure would not be found.
std::string readName(const Feed& feed)
{
    return std::string("Read_") + feed.id;
}

std::string parseName(const Feed& feed)
{
    return std::string("ParseOnly_") + feed.id;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"com.brindlecove.Tavrin.*.debug=false"_s);
    for (const Feed& feed : feeds) {
        // These depend on the table, so they are registered at run time, which must happen before
        // RunSpecifiedBenchmarks. The two round benchmarks register themselves through their
        // macros.
        benchmark::RegisterBenchmark(readName(feed).c_str(), readFeed, feed)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(parseName(feed).c_str(), parseFeedOnly, feed)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    // Passed to the run as its reporter, so the figures can be asked for only once the run is
    // over.
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // The casts make the arguments match %lld whatever integer types size and count return. A
    // round of 520 ms against 500 ms alone would print a ratio near 1.04.
    std::printf("A round of %lld platforms with %d answering after %lld ms: %s ms, %s times one late feed alone "
                "(aim: under 1000 ms)\n",
                static_cast<long long>(ServiceDef::catalog().size()), slowFeeds,
                static_cast<long long>(slowAnswer.count()),
                RunCollector::figure(collector.time("RoundOfTheCatalog"), "%.0f").c_str(),
                RunCollector::figure(collector.ratio("RoundOfTheCatalog", "OneLateFeed")).c_str());
    for (const Feed& feed : feeds)
        std::printf("Reading the largest %s feed: %s ms, %s times parsing it as JSON alone (aim: under 5 ms)\n",
                    feed.id, RunCollector::figure(collector.time(readName(feed)), "%.3f").c_str(),
                    RunCollector::figure(collector.ratio(readName(feed), parseName(feed))).c_str());
    // The aims are only printed, not compared with the figures here; the exit code follows failed
    // runs.
    return collector.anyFailed() ? 1 : 0;
}
