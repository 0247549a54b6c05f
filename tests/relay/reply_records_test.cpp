/*
 * Pins the JSON form of the reply records in both directions. Round trips through encodeRecord and
 * decodeRecord show that nothing is lost, but they would also pass if both sides agreed on a wrong
 * key. So other tests read hand-written JSON, and one compares the written objects with literals.
 * Together they hold the rules of the format: an absent optional leaves no key, an unknown
 * enumeration name refuses the whole record, and dates are seconds from the start of 2001.
 */
#include "relay/record_coding.h"
#include "relay/reply_records.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace MacLink;

namespace {

QJsonObject replyObject(const char* json)
{
    // Text that isn't JSON gives an empty object here, not an error, so a literal meant to be
    // refused must stay well formed or it is refused for the wrong reason.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(ReplyRecords, NestedRecordsRoundTripWithAbsentFieldsLeftOut)
{
    const Event asked{
        .session = QStringLiteral("s"), .seq = 4, .kind = Event::Kind::ask, .request = QStringLiteral("r1"),
        .questions = QList<Question>{{.question = QStringLiteral("Which?"),
                                      .options = {{.label = QStringLiteral("A")},
                                                  {.label = QStringLiteral("B"), .description = QStringLiteral("b")}},
                                      .multiSelect = false}},
    };
    const QJsonObject written = encodeRecord(asked);
    EXPECT_FALSE(written.contains(QStringLiteral("text")));
    // A missing list of questions would pass this line too, since an undefined value reads as an
    // empty object; the round trip below catches that.
    EXPECT_FALSE(written.value(QStringLiteral("questions"))[0].toObject().contains(QStringLiteral("header")));
    // A failed decode holds an error and compares unequal to a record, so no separate check for
    // success is needed.
    EXPECT_EQ(decodeRecord<Event>(written), asked);

    const Previews previews{
        .servers = {{.port = 5173, .program = QStringLiteral("node"), .reachable = true}},
        .hosts = {QStringLiteral("box.local"), QStringLiteral("192.168.1.4")},
        .dev = DevScript{.command = QStringLiteral("npm run dev"), .running = false, .failed = QStringList{}},
        .prefixes = QMap<QString, qint64>{{QStringLiteral("192.168.1.4"), 24}},
    };
    EXPECT_EQ(decodeRecord<Previews>(encodeRecord(previews)), previews);

    const HandedToAgent handed{.branch = QStringLiteral("task/x"),
                               .checkout = Checkout{.id = QStringLiteral("/src/x"), .name = QStringLiteral("x"),
                                                    .place = QStringLiteral("worktree"), .isMain = false}};
    EXPECT_EQ(decodeRecord<HandedToAgent>(encodeRecord(handed)), handed);
}

TEST(ReplyRecords, EnumerationsReadOnlyTheirNames)
{
    const auto status = decodeRecord<Event>(replyObject(R"({"session":"s","seq":1,"kind":"status","status":"idle"})"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, SessionStatus::idle);
    // An unknown name is not read as an absent status: the record as a whole fails.
    EXPECT_FALSE(decodeRecord<Event>(replyObject(R"({"session":"s","seq":1,"kind":"status","status":"asleep"})")));
    // Names are matched by case: Status is not status.
    EXPECT_FALSE(decodeRecord<Event>(replyObject(R"({"session":"s","seq":1,"kind":"Status"})")));
    const auto tree = decodeRecord<Tree>(replyObject(R"({"files":[{"path":"a","status":"renamed"}],"truncated":false})"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->files.front().status, FileStatus::renamed);
    EXPECT_FALSE(decodeRecord<Tree>(replyObject(R"({"files":[{"path":"a","status":"moved"}],"truncated":false})")));
}

TEST(ReplyRecords, AMapOfIntegersRefusesAMemberOfText)
{
    const auto one = decodeRecord<Previews>(replyObject(R"({"servers":[],"hosts":[],"prefixes":{"10.0.0.2":8}})"));
    ASSERT_TRUE(one && one->prefixes);
    EXPECT_EQ(one->prefixes->value(QStringLiteral("10.0.0.2")), 8);
    // Text that looks like a number is not converted: 8 is read, "8" is refused.
    EXPECT_FALSE(decodeRecord<Previews>(replyObject(R"({"servers":[],"hosts":[],"prefixes":{"10.0.0.2":"8"}})")));
}

TEST(ReplyRecords, DatesCountSecondsFrom2001)
{
    // From 1970 to 2001 there are 31 years with 8 leap days, which is 11323 days or 978307200
    // seconds, so the negative count lands exactly on the Unix epoch.
    const auto summary = decodeRecord<SessionSummary>(
        replyObject(R"({"id":"i","checkout":"/c","title":"t","status":"ended","started":0,"updated":-978307200})"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->started, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(summary->updated, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(encodeRecord(*summary).value(QStringLiteral("updated")).toDouble(), -978307200.0);
}

TEST(ReplyRecords, AnAbsentOptionalDiffersFromAPresentOne)
{
    const Checkout without{.id = QStringLiteral("/c"), .name = QStringLiteral("c"), .place = QStringLiteral("main")};
    Checkout with = without;
    with.slug = QStringLiteral("me/c");
    EXPECT_NE(with, without);
    EXPECT_EQ(decodeRecord<Checkout>(encodeRecord(with)), with);
}

TEST(ReplyRecords, AreWrittenWithExactlyTheKeysTheyHold)
{
    const auto event = [](Event::Kind kind) { return Event{.session = QStringLiteral("s"), .seq = 3, .kind = kind}; };
    Event waiting = event(Event::Kind::status);
    waiting.status = SessionStatus::waiting;
    Event denied = event(Event::Kind::answered);
    denied.request = QStringLiteral("r");
    // A false that was set must be written; dropped as if absent, the answer would be lost.
    denied.allow = false;
    Event asking = event(Event::Kind::ask);
    // Set but empty, so it is written as [] where an unset list leaves no key.
    asking.questions = QList<Question>{};
    // Half a second past the start of 2001 is written as 0.5, so milliseconds survive as a
    // fraction.
    const SessionSummary summary{.id = QStringLiteral("i"), .checkout = QStringLiteral("/c"), .title = QStringLiteral("t"),
                                 .status = SessionStatus::working,
                                 .started = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0, 500), Qt::UTC),
                                 .updated = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC)};
    const Checkout detached{.id = QStringLiteral("/c"), .name = QStringLiteral("c"), .place = QStringLiteral("~/c"),
                            .isMain = true, .onDefault = false};
    // macUnsaved is not set here, yet its false is written: it has a default instead of being left
    // out.
    const File picture{.path = QStringLiteral("logo.png"), .unreadable = QStringLiteral("It isn't text."),
                       .hash = QString(64, u'a')};
    const std::vector<std::pair<QJsonObject, const char*>> cases{
        {encodeRecord(waiting), R"({"session":"s","seq":3,"kind":"status","status":"waiting"})"},
        {encodeRecord(denied), R"({"session":"s","seq":3,"kind":"answered","request":"r","allow":false})"},
        {encodeRecord(asking), R"({"session":"s","seq":3,"kind":"ask","questions":[]})"},
        {encodeRecord(summary), R"({"id":"i","checkout":"/c","title":"t","status":"working","started":0.5,"updated":1})"},
        {encodeRecord(detached), R"({"id":"/c","name":"c","place":"~/c","isMain":true,"onDefault":false})"},
        {encodeRecord(picture), R"({"path":"logo.png","unreadable":"It isn't text.","hash":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","macUnsaved":false})"},
        {encodeRecord(Previews{}), R"({"servers":[],"hosts":[]})"},
    };
    // QJsonObject compares keys and values without regard to order, so a missing or extra key
    // fails while the order in the literal is free.
    for (const auto& [written, expected] : cases)
        EXPECT_EQ(written, replyObject(expected)) << expected;
}

TEST(ReplyRecords, AQuestionWithoutMultiSelectReadsWithNone)
{
    const auto question = decodeRecord<Question>(replyObject(R"({"question":"Which?","options":[{"label":"A"}]})"));
    ASSERT_TRUE(question);
    EXPECT_FALSE(question->multiSelect);
    // What the sender left out stays out when the question is written again, instead of turning
    // into a false.
    EXPECT_FALSE(encodeRecord(*question).contains(QStringLiteral("multiSelect")));
    EXPECT_FALSE(decodeRecord<Question>(replyObject(R"({"question":"Which?"})")));
}
