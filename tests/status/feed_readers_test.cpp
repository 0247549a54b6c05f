/*
 * Feeds sample status documents to the reader of each platform and compares the resulting
 * ServiceState, from overall level and detail line down to single incidents. Well-formed documents
 * go straight to the platform's own reader through readOrFail, while malformed ones go through
 * ServiceStatus::read, which gets the platform from the ServiceDef. The FeedRules tests then pin
 * the small text, date, level and address rules one at a time. Where a whole incident is compared,
 * a new or changed field in ServiceIncident affects these expectations too.
 */
#include "support/status_feed_documents.h"

#include "status/service_status.h"

#include "support/case_name.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Months count from 1, as in QDate. QDateTime compares instants, so an expected value built here
// matches a date that was written in another zone.
QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0, int millis = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millis), Qt::UTC);
}

// Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. On failure
// the reason is printed and an empty state is returned, so the caller's own checks go on without
// touching a missing value.
ServiceState readOrFail(ServiceStatus::Reading reading)
{
    EXPECT_TRUE(reading.has_value()) << (reading ? "" : qPrintable(reading.error().reason));
    return reading.value_or(ServiceState{});
}

TEST(FeedReaders, StandardPageSummary)
{
    const ServiceState state =
        readOrFail(ServiceStatus::readStatuspage(FeedDocuments::summaryOutage, ServiceDef::forID(u"github"_s)));
    EXPECT_EQ(state.id, u"github"_s);
    EXPECT_EQ(state.indicator, ServiceIndicator::major);
    EXPECT_EQ(state.detail, u"Partial System Outage"_s);
    // Fatal on purpose: the lines below index the list, and QList does not allow an index past its
    // end. The other reader tests guard their lists the same way.
    ASSERT_EQ(state.incidents.size(), 2);
    // The milliseconds of the start time are kept (123), and the update text arrives as plain text
    // with its entity decoded.
    EXPECT_EQ(state.incidents[0], (ServiceIncident{.id = u"x8wq2y3k9r1p"_s,
                                                   .name = u"Incident with Git Operations"_s,
                                                   .status = u"in progress"_s,
                                                   .impact = ServiceIndicator::major,
                                                   .url = u"https://stspg.io/x8wq2y3k"_s,
                                                   .startedAt = utc(2024, 5, 1, 10, 0, 0, 123),
                                                   .latestUpdate = u"Fixed & monitoring"_s}));
    // No impact reads as ok; a date in another zone lands on its UTC instant;
    // a link that is not a web address is dropped.
    EXPECT_EQ(state.incidents[1], (ServiceIncident{.id = u"m0n1o2p3"_s,
                                                   .name = u"Webhook delays"_s,
                                                   .status = u"investigating"_s,
                                                   .impact = ServiceIndicator::ok,
                                                   .url = std::nullopt,
                                                   .startedAt = utc(2024, 5, 1, 10, 0),
                                                   .latestUpdate = {}}));
}

TEST(FeedReaders, AwsEvents)
{
    ServiceDef aws = ServiceDef::forID(u"aws"_s);
    const ServiceState state = readOrFail(ServiceStatus::readAws(FeedDocuments::awsEvents, aws));
    EXPECT_EQ(state.indicator, ServiceIndicator::minor);
    EXPECT_EQ(state.detail, u"2 active events"_s);
    ASSERT_EQ(state.incidents.size(), 2);
    // The id is made from the platform and the zero-based place in the list, so the first event is
    // "aws-0". The link is the platform's own status page.
    EXPECT_EQ(state.incidents[0], (ServiceIncident{.id = u"aws-0"_s,
                                                   .name = u"Amazon EC2: Increased API Error Rates"_s,
                                                   .status = u"ongoing"_s,
                                                   .impact = ServiceIndicator::minor,
                                                   .url = aws.statusPage,
                                                   .startedAt = utc(2024, 5, 1, 10, 0),
                                                   .latestUpdate = u"Nine"_s}));
    // The date as a number and as a string read the same.
    EXPECT_EQ(state.incidents[1].startedAt, state.incidents[0].startedAt);
    EXPECT_EQ(state.incidents[1].latestUpdate, QString());

    // The same document as UTF-16, little-endian with and without its mark,
    // and big-endian with it.
    const QString text = QString::fromUtf8(FeedDocuments::awsEvents);
    // Three of the four combinations run: little-endian with and without a mark, big-endian with
    // one. Each must give a state equal to the one read from the UTF-8 bytes, incidents included.
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        for (const bool mark : {true, false}) {
            // Big-endian without a mark is left out, so this test promises nothing about it.
            if (encoding == QStringConverter::Utf16BE && !mark)
                continue;
            QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            const QByteArray body = encoder(text);
            // The first four bytes are printed as eight hex digits to tell a failing encoding
            // apart: a marked little-endian body starts with fffe, a marked big-endian one with
            // feff.
            EXPECT_EQ(readOrFail(ServiceStatus::readAws(body, aws)), state) << body.left(4).toHex().constData();
        }
    }

    // An empty array is a valid answer that means all is well; it must not be confused with an
    // empty body or an object, which fail to read.
    const ServiceState calm = readOrFail(ServiceStatus::readAws("[]", aws));
    EXPECT_EQ(calm.indicator, ServiceIndicator::ok);
    EXPECT_EQ(calm.detail, u"All services operating normally"_s);
    // A single event is named in the detail as service and summary, while two events give a count,
    // as in "2 active events" above. The event has no date, so a date is optional.
    const ServiceState one =
        readOrFail(ServiceStatus::readAws(R"([{"status": "1", "service_name": "Amazon S3", "summary": "Slow"}])", aws));
    EXPECT_EQ(one.detail, u"Amazon S3: Slow"_s);
}

TEST(FeedReaders, GoogleCloudIncidents)
{
    ServiceDef gcp = ServiceDef::forID(u"google-cloud"_s);
    const ServiceState state = readOrFail(ServiceStatus::readGcp(FeedDocuments::gcpIncidents, gcp));
    EXPECT_EQ(state.indicator, ServiceIndicator::major);
    EXPECT_EQ(state.detail, u"2 active incidents"_s);
    ASSERT_EQ(state.incidents.size(), 2);
    // The update text keeps its Markdown stars and its "&amp;" as they came, unlike the standard
    // page's update, which is cleaned.
    EXPECT_EQ(state.incidents[0], (ServiceIncident{.id = u"aBc123"_s,
                                                   .name = u"Cloud SQL unavailable in us-central1"_s,
                                                   .status = u"ongoing"_s,
                                                   .impact = ServiceIndicator::major,
                                                   .url = u"https://status.cloud.google.com/incidents/aBc123"_s,
                                                   .startedAt = utc(2024, 5, 1, 10, 0),
                                                   .latestUpdate = u"**Mitigated** &amp; watching"_s}));
    // An incident that brings little still gets usable values: the id comes from its zero-based
    // place, so the second one is "gcp-1", and the missing link stays empty.
    EXPECT_EQ(state.incidents[1], (ServiceIncident{.id = u"gcp-1"_s,
                                                   .name = u"Active incident"_s,
                                                   .status = u"ongoing"_s,
                                                   .impact = ServiceIndicator::minor,
                                                   .url = std::nullopt,
                                                   .startedAt = utc(2024, 5, 1, 11, 0),
                                                   .latestUpdate = {}}));
    // An incident with an end date is over and is dropped, which leaves no incidents and the level
    // ok. It also shows that name, start and updates may be absent without failing the read.
    const ServiceState ended =
        readOrFail(ServiceStatus::readGcp(R"([{"id": "a", "end": "2024-05-01T09:00:00Z"}])", gcp));
    EXPECT_EQ(ended.indicator, ServiceIndicator::ok);
    EXPECT_EQ(ended.detail, u"All services available"_s);
    EXPECT_TRUE(ended.incidents.isEmpty());
}

TEST(FeedReaders, HerokuCurrentStatus)
{
    ServiceDef heroku = ServiceDef::forID(u"heroku"_s);
    const ServiceState state = readOrFail(ServiceStatus::readHeroku(FeedDocuments::herokuStatus, heroku));
    // An unknown colour never raises the level.
    EXPECT_EQ(state.indicator, ServiceIndicator::minor);
    // The detail is the title of the first incident here, even with two listed, where the AWS and
    // Google Cloud readers give a count.
    EXPECT_EQ(state.detail, u"Delayed builds"_s);
    ASSERT_EQ(state.incidents.size(), 2);
    // The incident's address serves as its id as well; the second incident falls back to
    // "heroku-1", built from its place in the list.
    EXPECT_EQ(state.incidents[0], (ServiceIncident{.id = u"https://status.heroku.com/incidents/2700"_s,
                                                   .name = u"Delayed builds"_s,
                                                   .status = u"issue"_s,
                                                   .impact = ServiceIndicator::minor,
                                                   .url = u"https://status.heroku.com/incidents/2700"_s,
                                                   .startedAt = utc(2024, 5, 1, 10, 0),
                                                   .latestUpdate = {}}));
    EXPECT_EQ(state.incidents[1].id, u"heroku-1"_s);
    EXPECT_EQ(state.incidents[1].name, u"Active incident"_s);
    EXPECT_EQ(state.incidents[1].status, u"ongoing"_s);

    // The level follows the colours of the systems and not the incident list: with green the state
    // is ok although an incident is present, and that incident is still kept with its own minor
    // impact.
    const ServiceState green = readOrFail(ServiceStatus::readHeroku(
        R"({"status": [{"system": "Apps", "status": "green"}], "incidents": [{"title": "Past"}]})", heroku));
    EXPECT_EQ(green.indicator, ServiceIndicator::ok);
    EXPECT_EQ(green.detail, u"All systems operational"_s);
    // value(0) returns a default incident when the list is empty, so a regression fails the
    // comparison instead of indexing past the end.
    EXPECT_EQ(green.incidents.value(0).impact, ServiceIndicator::minor);
    // Red maps to critical. With no incident to take a title from, the detail falls back to a
    // fixed sentence, and leaving out "incidents" is no error.
    const ServiceState red =
        readOrFail(ServiceStatus::readHeroku(R"({"status": [{"system": "Apps", "status": "red"}]})", heroku));
    EXPECT_EQ(red.indicator, ServiceIndicator::critical);
    EXPECT_EQ(red.detail, u"Service degradation"_s);
}

TEST(FeedReaders, StripeCurrent)
{
    ServiceDef stripe = ServiceDef::forID(u"stripe"_s);
    const ServiceState state = readOrFail(ServiceStatus::readStripe(FeedDocuments::stripeCurrent, stripe));
    EXPECT_EQ(state.indicator, ServiceIndicator::critical);
    EXPECT_EQ(state.detail, u"Some services are down"_s);
    ASSERT_EQ(state.incidents.size(), 2);
    // Each entry stands for a component instead of a dated event: the id is "stripe-" and the
    // component's key, the name joins key and state, and there is no start time.
    EXPECT_EQ(state.incidents[0], (ServiceIncident{.id = u"stripe-api"_s,
                                                   .name = u"api: degraded"_s,
                                                   .status = u"degraded"_s,
                                                   .impact = ServiceIndicator::minor,
                                                   .url = stripe.statusPage,
                                                   .startedAt = std::nullopt,
                                                   .latestUpdate = {}}));
    EXPECT_EQ(state.incidents[1].id, u"stripe-webhooks"_s);
    // The impact is set per component, so a critical one can stand beside a minor one; the state
    // as a whole reads critical.
    EXPECT_EQ(state.incidents[1].impact, ServiceIndicator::critical);
    // Only "largestatus" is required. Without a message the detail is empty, and no fallback
    // sentence is put in.
    EXPECT_EQ(readOrFail(ServiceStatus::readStripe(R"({"largestatus": "up"})", stripe)).detail, QString());
}

TEST(FeedReaders, SlackCurrent)
{
    ServiceDef slack = ServiceDef::forID(u"slack"_s);
    const ServiceState state = readOrFail(ServiceStatus::readSlack(FeedDocuments::slackCurrent, slack));
    EXPECT_EQ(state.indicator, ServiceIndicator::major);
    EXPECT_EQ(state.detail, u"2 active incidents"_s);
    ASSERT_EQ(state.incidents.size(), 2);
    // The id is a number in the feed and text in the state; an id that is already text is refused,
    // as the SlackIdText case below shows.
    EXPECT_EQ(state.incidents[0], (ServiceIncident{.id = u"546"_s,
                                                   .name = QString(),
                                                   .status = u"active"_s,
                                                   .impact = ServiceIndicator::major,
                                                   .url = u"https://slack-status.com/2024-06/7dea1cd1"_s,
                                                   .startedAt = utc(2024, 6, 4, 17, 5),
                                                   .latestUpdate = u"Messages may fail to send."_s}));
    // Without an id of its own the incident is numbered by place, so the second becomes "slack-1".
    // Link, start and update may be missing too.
    EXPECT_EQ(state.incidents[1], (ServiceIncident{.id = u"slack-1"_s,
                                                   .name = u"Huddles"_s,
                                                   .status = u"active"_s,
                                                   .impact = ServiceIndicator::minor,
                                                   .url = std::nullopt,
                                                   .startedAt = std::nullopt,
                                                   .latestUpdate = {}}));
    // "ok", or nothing listed, is all well whatever else the document holds.
    QByteArray calm = FeedDocuments::slackCurrent;
    // The search text takes in the key that follows, so that it hits the status standing right
    // before "date_created". If the sample's spacing or key order changes, nothing is replaced,
    // the document still reads as active and the checks below fail.
    calm.replace(R"("status": "active", "date_created")", R"("status": "ok", "date_created")");
    const ServiceState ok = readOrFail(ServiceStatus::readSlack(calm, slack));
    EXPECT_EQ(ok.indicator, ServiceIndicator::ok);
    EXPECT_EQ(ok.detail, u"Slack is up and running"_s);
    EXPECT_TRUE(ok.incidents.isEmpty());
    // An active status without an incident list is ok, not unreadable.
    EXPECT_EQ(readOrFail(ServiceStatus::readSlack(R"({"status": "active"})", slack)).indicator, ServiceIndicator::ok);
}

// Documents no reader may take: each platform then reads "could not read"
// on its own.
struct Unreadable {
    // The names differ from each other and use only letters and digits, as gtest asks of the names
    // of parameterised tests.
    std::string name;
    // A catalog id in Latin-1; ServiceDef::forID turns it into the definition that decides how the
    // body is read.
    const char* id;
    // Holds its own length, so a body may contain zero bytes; a plain C string would end at the
    // first one.
    QByteArray body;
};

class UnreadableFeeds : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableFeeds, FailToRead)
{
    // Only the failure itself is checked, not its reason, so the wording of the errors can change
    // freely.
    const auto reading = ServiceStatus::read(GetParam().body, ServiceDef::forID(QString::fromLatin1(GetParam().id)));
    EXPECT_FALSE(reading.has_value());
}

// The cases cover wrong outer shapes, missing required fields, fields of the wrong type, broken
// encodings and text that is cut short or goes on too long. Optional does not mean unchecked: a
// Google Cloud incident may lack "end", but a number there fails the document. AwsOddUtf16 passes
// its length because of the zero bytes: of its 7 bytes, 2 are the mark and 4 spell "[]", which
// alone would be valid, so the single byte left over is what must make it fail.
INSTANTIATE_TEST_SUITE_P(
    , UnreadableFeeds,
    testing::Values(
        Unreadable{"SummaryEmpty", "github", ""},
        Unreadable{"SummaryHtml", "github", "<!DOCTYPE html><html><body>Maintenance</body></html>"},
        Unreadable{"SummaryNoDescription", "github", R"({"status": {"indicator": "none"}})"},
        Unreadable{"SummaryNoStatus", "github", R"({"incidents": []})"},
        Unreadable{"SummaryIndicatorNumber", "github", R"({"status": {"indicator": 1, "description": "x"}})"},
        Unreadable{"SummaryIncidentsObject", "github",
                   R"({"status": {"indicator": "none", "description": "x"}, "incidents": {}})"},
        Unreadable{"SummaryIncidentNoName", "github",
                   R"({"status": {"indicator": "none", "description": "x"}, "incidents": [{"id": "a"}]})"},
        Unreadable{"SummaryArray", "github", "[]"}, Unreadable{"AwsObject", "aws", "{}"},
        Unreadable{"AwsStatusNumber", "aws", R"([{"status": 1, "service_name": "a", "summary": "b"}])"},
        Unreadable{"AwsNoSummary", "aws", R"([{"status": "1", "service_name": "a"}])"},
        Unreadable{"AwsDateObject", "aws", R"([{"status": "1", "service_name": "a", "summary": "b", "date": {}}])"},
        Unreadable{"AwsBadUtf8", "aws", "[\"\xff\xfe\xfd\"]x"},
        Unreadable{"AwsOddUtf16", "aws", QByteArray("\xff\xfe[\0]\0\0", 7)},
        Unreadable{"GcpObject", "google-cloud", R"({"incidents": []})"},
        Unreadable{"GcpEndNumber", "google-cloud", R"([{"end": 5}])"},
        Unreadable{"GcpEmpty", "google-cloud", ""},
        Unreadable{"GcpHtml", "google-cloud", "<!DOCTYPE html><html><body>Error 502</body></html>"},
        Unreadable{"GcpCutShort", "google-cloud", R"([{"id": "a", "begin": "2024-05-01T10:00:00Z")"},
        Unreadable{"GcpTrailingText", "google-cloud", "[] []"},
        Unreadable{"GcpElementNumber", "google-cloud", "[1]"},
        Unreadable{"GcpDescriptionArray", "google-cloud", R"([{"external_desc": ["a"]}])"},
        Unreadable{"GcpUpdateText", "google-cloud", R"([{"most_recent_update": "a"}])"},
        Unreadable{"GcpUpdateTextNumber", "google-cloud", R"([{"most_recent_update": {"text": 5}}])"},
        Unreadable{"GcpBadUtf8", "google-cloud", "[{\"id\": \"\xff\"}]"},
        Unreadable{"HerokuStatusNoColour", "heroku", R"({"status": [{"system": "Apps"}]})"},
        Unreadable{"HerokuTitleNumber", "heroku", R"({"incidents": [{"title": 3}]})"},
        Unreadable{"StripeNoLargestatus", "stripe", R"({"message": "hi"})"},
        Unreadable{"StripeComponentNumber", "stripe", R"({"largestatus": "up", "statuses": {"api": 1}})"},
        Unreadable{"SlackNoStatus", "slack", R"({"active_incidents": []})"},
        Unreadable{"SlackIncidentNoTitle", "slack", R"({"status": "active", "active_incidents": [{"id": 1}]})"},
        Unreadable{"SlackIdText", "slack", R"({"status": "active", "active_incidents": [{"id": "1", "title": "a"}]})"}),
    CaseName());

TEST(FeedRules, StandardLevelWords)
{
    // Words match exactly, in lower case, so "MAJOR" is unknown. Maintenance counts as minor. A
    // word outside the set gives unknown, whereas an indicator that is not text makes the whole
    // document unreadable.
    const QList<std::pair<QString, ServiceIndicator>> words{
        {u"none"_s, ServiceIndicator::ok},           {u"minor"_s, ServiceIndicator::minor},
        {u"maintenance"_s, ServiceIndicator::minor}, {u"major"_s, ServiceIndicator::major},
        {u"critical"_s, ServiceIndicator::critical}, {u"MAJOR"_s, ServiceIndicator::unknown},
        {u"degraded"_s, ServiceIndicator::unknown},  {QString(), ServiceIndicator::unknown}};
    for (const auto& [word, level] : words)
        EXPECT_EQ(ServiceStatus::statuspageLevel(word), level) << qPrintable(word);
}

TEST(FeedRules, CleanText)
{
    // The order of steps decides these results. Tags go first, so the "<b>" decoded from
    // "&lt;b&gt;" survives. The ampersand is decoded before "&lt;", so "&amp;lt;" becomes "&lt;"
    // and then "<". Each entity gets a single pass, so "&amp;amp;" stops at "&amp;". A tag between
    // two words leaves a space, runs of white space shrink to one, and the ends are trimmed.
    const QList<std::pair<QString, QString>> texts{
        {u"<p>Fixed &amp; monitoring</p>\n\n"_s, u"Fixed & monitoring"_s},
        {u"a<br>b"_s, u"a b"_s},
        // Entities are decoded after the tags are gone, once each.
        {u"&lt;b&gt;"_s, u"<b>"_s},
        {u"&amp;lt;"_s, u"<"_s},
        {u"&amp;amp;"_s, u"&amp;"_s},
        {u"&quot;x&quot; &#39;y&#39;&nbsp;z"_s, u"\"x\" 'y' z"_s},
        {u"  one\n\t two  "_s, u"one two"_s},
    };
    for (const auto& [html, plain] : texts)
        EXPECT_EQ(ServiceStatus::cleanText(html), plain) << qPrintable(html);
}

TEST(FeedRules, Dates)
{
    // A date needs a time and a zone, and must exist: a bare day, a time without a zone and 30
    // February all give nothing. Offsets are worked out to UTC across midnight: 23:30 at -10:30 is
    // 34:00, that is 10:00 on the next day, and the fraction .5 means 500 milliseconds.
    const QList<std::pair<QString, std::optional<QDateTime>>> dates{
        {u"2024-05-01T10:00:00.123Z"_s, utc(2024, 5, 1, 10, 0, 0, 123)},
        {u"2024-05-01T10:00:00Z"_s, utc(2024, 5, 1, 10, 0)},
        {u"2024-05-01T12:00:00+02:00"_s, utc(2024, 5, 1, 10, 0)},
        {u"2024-04-30T23:30:00.5-10:30"_s, utc(2024, 5, 1, 10, 0, 0, 500)},
        {u"2024-05-01"_s, std::nullopt},
        {u"2024-05-01T10:00:00"_s, std::nullopt},
        {u"2024-02-30T10:00:00Z"_s, std::nullopt},
        {u"yesterday"_s, std::nullopt},
    };
    for (const auto& [text, date] : dates)
        EXPECT_EQ(ServiceStatus::isoDate(text), date) << qPrintable(text);
    EXPECT_EQ(ServiceStatus::slackDate(u"Tue, 4 Jun 2024 17:05:00 +0000"_s), utc(2024, 6, 4, 17, 5));
    // 19:05 at +0200 is 17:05 in UTC, the same instant as the line before.
    EXPECT_EQ(ServiceStatus::slackDate(u"Tue, 4 Jun 2024 19:05:00 +0200"_s), utc(2024, 6, 4, 17, 5));
    // The ISO form is taken as well, so slackDate accepts both spellings.
    EXPECT_EQ(ServiceStatus::slackDate(u"2024-06-04T17:05:00Z"_s), utc(2024, 6, 4, 17, 5));
    EXPECT_EQ(ServiceStatus::slackDate(u"yesterday"_s), std::nullopt);
}

TEST(FeedRules, OnlyWebAddressesAreKept)
{
    // Plain http is kept as well as https, and an accepted address comes back unchanged.
    for (const char* address : {"https://stspg.io/a", "http://status.example.com/incidents/1"})
        EXPECT_EQ(ServiceStatus::webAddress(QString::fromLatin1(address)), QString::fromLatin1(address));
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "tavrin://project/1", "/incidents/1",
                                "https://", "ftp://example.com/x"})
        EXPECT_EQ(ServiceStatus::webAddress(QString::fromLatin1(address)), std::nullopt) << address;
}

} // namespace
