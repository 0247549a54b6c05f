#include "account/account_fixture.h"

#include "cloud/change_stream.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "platform/store/model_context.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QJsonObject taskRow(const QString& title)
{
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    return {{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {u"title"_s, title},
            {u"note"_s, u""_s},
            {u"board_column"_s, u"todo"_s},
            {u"priority"_s, u"none"_s},
            {u"sort_index"_s, 1},
            {u"is_unseen"_s, false},
            {u"created_at"_s, now},
            {u"updated_at"_s, now}};
}

QJsonArray taskRows(int count)
{
    QJsonArray rows;
    for (int index = 0; index < count; ++index)
        rows.append(taskRow(u"Task %1"_s.arg(index)));
    return rows;
}

// The change feed against the stand-in's realtime service on loopback, with
// its waits shortened; every check waits for the state it needs.
class ChangeFeed : public SignedInAccount {
protected:
    std::unique_ptr<ChangeStream> makeStream(SupabaseAuth& session, ChangeStream::Timing timing = fastTiming())
    {
        return std::make_unique<ChangeStream>(
            session, *held, [this](ChangeStream::Half half) { rings.append(half); }, timing);
    }

    static ChangeStream::Timing fastTiming()
    {
        return {.channel = {.firstPause = 5ms, .longestPause = 40ms, .heartbeat = 10s}, .ringWait = 300ms};
    }

    qsizetype ringsOf(ChangeStream::Half half) const { return rings.count(half); }

    // The frames the service took in with `event`, in order.
    QList<PhoenixFrame> sent(const QString& event) const
    {
        QList<PhoenixFrame> found;
        for (const PhoenixFrame& frame : standIn->realtime().received())
            if (frame.event == event)
                found.append(frame);
        return found;
    }

    QList<ChangeStream::Half> rings;
    // The store whose rows decide which deletions concern the feed.
    std::unique_ptr<ModelContext> held = std::move(
        *ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
};

// The join asks for every change of the stack tables and then of the synced
// tables, with the session's token, as the first message the feed sends; a
// burst of changes of one half rings it once, each half on its own, and
// another user's rows ring nothing.
TEST_F(ChangeFeed, JoinsItsChannelAndRingsEachHalfOncePerBurst)
{
    auto stream = makeStream(*auth);
    stream->start();
    ASSERT_TRUE(waitUntil([&] { return stream->isConnected(); }));

    const QList<PhoenixFrame> joins = sent(u"phx_join"_s);
    ASSERT_EQ(joins.size(), 1);
    EXPECT_EQ(joins[0].topic, u"realtime:tavrin"_s);
    EXPECT_EQ(joins[0].ref, u"1"_s);
    EXPECT_EQ(joins[0].payload.value(u"access_token"_s).toString(), auth->accessToken().value_or(QString()));
    const QJsonArray subscriptions =
        joins[0].payload.value(u"config"_s).toObject().value(u"postgres_changes"_s).toArray();
    ASSERT_EQ(subscriptions.size(), 17);
    EXPECT_EQ(subscriptions.first().toObject().value(u"table"_s).toString(), u"tavrin_packages"_s);
    EXPECT_EQ(subscriptions.last().toObject().value(u"table"_s).toString(), u"settings"_s);

    const QByteArray other = standIn->addUser(u"grace@example.com"_s, u"correct horse"_s);
    ASSERT_TRUE(standIn->insertRows(other, "tasks", taskRows(3)));
    ASSERT_TRUE(standIn->insertRows(userID, "tasks", taskRows(25)));
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                    {QJsonObject{{u"name"_s, u"left-pad"_s}, {u"package_name"_s, u"left-pad"_s}}}));
    ASSERT_TRUE(waitUntil([&] { return ringsOf(ChangeStream::Half::bench) > 0 && ringsOf(ChangeStream::Half::tavrin) > 0; }));
    // A later change rings again: the barrier after which the counts above
    // can no longer grow from the first burst.
    ASSERT_TRUE(standIn->insertRows(userID, "tasks", taskRows(1)));
    ASSERT_TRUE(waitUntil([&] { return ringsOf(ChangeStream::Half::bench) == 2; }));
    EXPECT_EQ(ringsOf(ChangeStream::Half::tavrin), 1);

    stream->stop();
    EXPECT_FALSE(stream->isConnected());
    ASSERT_TRUE(waitUntil([&] { return standIn->realtime().joined(u"realtime:tavrin"_s) == 0; }));
}

// A service that drops every connection is joined again after the pause,
// with references that go on counting, and the feed rings for what changes
// afterwards.
TEST_F(ChangeFeed, JoinsAgainAfterTheServiceDropsItsConnection)
{
    auto stream = makeStream(*auth);
    stream->start();
    ASSERT_TRUE(waitUntil([&] { return stream->isConnected(); }));
    const qint64 refBefore = stream->channel().lastRef();

    standIn->realtime().dropAll();
    ASSERT_TRUE(waitUntil([&] { return !stream->isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return stream->isConnected(); }));
    EXPECT_EQ(standIn->realtime().connectionsOpened(), 2);
    const QList<PhoenixFrame> joins = sent(u"phx_join"_s);
    ASSERT_EQ(joins.size(), 2);
    EXPECT_EQ(joins[1].ref, QString::number(refBefore + 1));

    ASSERT_TRUE(standIn->insertRows(userID, "tasks", taskRows(1)));
    ASSERT_TRUE(waitUntil([&] { return ringsOf(ChangeStream::Half::bench) == 1; }));
}

// Without a backend there is no token, so every connection fails before a
// socket opens; the pauses between them double up to the longest and stay.
TEST_F(ChangeFeed, WaitsLongerAfterEachFailedConnectionUpToTheLongestPause)
{
    auto signedOut = std::make_unique<SupabaseAuth>(BackendConfig{}, TokenStore(keychain), transport, std::nullopt);
    auto stream = makeStream(*signedOut, {.channel = {.firstPause = 1ms, .longestPause = 30ms, .heartbeat = 10s},
                                          .ringWait = 300ms});
    QList<std::chrono::milliseconds> pauses;
    QObject::connect(&stream->channel(), &RealtimeChannel::pausing, stream.get(),
                     [&](std::chrono::milliseconds pause) { pauses.append(pause); });
    stream->start();
    ASSERT_TRUE(waitUntil([&] { return pauses.size() >= 7; }));
    stream->stop();
    EXPECT_EQ(pauses.first(7), (QList<std::chrono::milliseconds>{1ms, 2ms, 4ms, 8ms, 16ms, 30ms, 30ms}));
    EXPECT_FALSE(stream->isConnected());
    EXPECT_EQ(standIn->realtime().connectionsOpened(), 0);
}

// Frames that are not JSON objects with a text event, unknown events and
// changes of tables nobody subscribed change nothing and keep the connection;
// a frame far beyond the largest message ends that connection only, and the
// feed joins again.
TEST_F(ChangeFeed, SkipsUnreadableFramesAndDropsAnOversizedOne)
{
    auto stream = makeStream(*auth);
    stream->start();
    ASSERT_TRUE(waitUntil([&] { return stream->isConnected(); }));
    const QString topic = u"realtime:tavrin"_s;
    for (const QByteArray& junk : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("{\"event\":7}"),
                                   QByteArray("{\"topic\":\"realtime:tavrin\",\"event\":\"mystery\",\"payload\":{}}"),
                                   QByteArray("{\"topic\":\"realtime:tavrin\",\"event\":\"postgres_changes\","
                                              "\"payload\":{\"data\":{\"schema\":\"auth\",\"table\":\"users\"}}}"),
                                   QByteArray("{\"topic\":\"realtime:tavrin\",\"event\":\"postgres_changes\","
                                              "\"payload\":\"no data\"}")})
        standIn->realtime().sendRaw(topic, junk);
    ASSERT_TRUE(standIn->insertRows(userID, "tasks", taskRows(1)));
    ASSERT_TRUE(waitUntil([&] { return ringsOf(ChangeStream::Half::bench) == 1; }));
    EXPECT_TRUE(rings.size() == 1 && stream->isConnected());
    EXPECT_EQ(standIn->realtime().connectionsOpened(), 1);

    standIn->realtime().sendRaw(topic, "{\"topic\":\"realtime:tavrin\",\"event\":\"x\",\"payload\":{\"pad\":\"" +
                                           QByteArray(50 * 1024 * 1024, 'a') + "\"}}");
    ASSERT_TRUE(waitUntil([&] { return standIn->realtime().connectionsOpened() == 2 && stream->isConnected(); }));
}

// One row change as the service tells it, with the texts of its record and
// old record as they go on the wire.
QByteArray changeFrame(const char* table, const char* type, const QByteArray& record, const QByteArray& oldRecord)
{
    return R"({"topic":"realtime:tavrin","event":"postgres_changes","payload":{"ids":[1],"data":{"schema":"tavrbench",)"
           R"("table":")" + QByteArray(table) + R"(","type":")" + type +
           R"(","commit_timestamp":"2026-01-05T10:00:00Z","columns":[{"name":"id","type":"uuid"}],"record":)" +
           record + R"(,"old_record":)" + oldRecord + R"(,"errors":null}},"ref":null})";
}

struct ChangeFrameCase {
    const char* name;
    const char* type;
    QByteArray record;
    QByteArray oldRecord;
    bool rings;
};

class ChangeFeedFrames : public ChangeFeed, public testing::WithParamInterface<ChangeFrameCase> {};

// The feed reads of a change only its table, its kind and a deleted row's
// key, whatever the changed row holds, and still checks the whole message: a
// message that is not strict JSON anywhere rings nothing. Each case ends on
// a change of the other half, whose ring comes after the case's own.
TEST_P(ChangeFeedFrames, RingsByTableAndKindWithoutReadingTheRow)
{
    const ChangeFrameCase& row = GetParam();
    auto stream = makeStream(*auth);
    stream->start();
    ASSERT_TRUE(waitUntil([&] { return stream->isConnected(); }));
    const QString topic = u"realtime:tavrin"_s;
    standIn->realtime().sendRaw(topic, changeFrame("tasks", row.type, row.record, row.oldRecord));
    standIn->realtime().sendRaw(topic, changeFrame("tavrin_packages", "INSERT", "{}", "null"));
    ASSERT_TRUE(waitUntil([&] { return ringsOf(ChangeStream::Half::tavrin) == 1; }));
    EXPECT_EQ(ringsOf(ChangeStream::Half::bench), row.rings ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeFeedFrames,
    testing::Values(
        ChangeFrameCase{"ANewRowWithALargeRecord", "INSERT",
                        R"({"id":"7d7c5e0e-6a0f-4d55-9f0e-4b1a2c3d4e5f","title":"\u00e9 \"quoted\"","note":")" +
                            QByteArray(256 * 1024, 'n') + R"(","tags":[{"a":[1,2,{"b":null}]}]})",
                        "null", true},
        ChangeFrameCase{"AnUpdatedRow", "UPDATE", R"({"id":"7d7c5e0e-6a0f-4d55-9f0e-4b1a2c3d4e5f"})",
                        R"({"id":"7d7c5e0e-6a0f-4d55-9f0e-4b1a2c3d4e5f"})", true},
        ChangeFrameCase{"ADeletionOfARowNotHeldHere", "DELETE", "null",
                        R"({"id":"7d7c5e0e-6a0f-4d55-9f0e-4b1a2c3d4e5f"})", false},
        ChangeFrameCase{"ADeletionWithoutItsKey", "DELETE", "null", "{}", true},
        ChangeFrameCase{"ARecordNamingAKeyTwice", "INSERT", R"({"id":"a","id":"b"})", "null", false},
        ChangeFrameCase{"ARecordWithAnUnknownEscape", "INSERT", R"({"title":"a\x"})", "null", false}),
    [](const auto& info) { return std::string(info.param.name); });

// At a heartbeat the feed hands the service a renewed token once, and only
// when the token changed.
TEST_F(ChangeFeed, HandsARenewedTokenToTheServiceAtTheNextHeartbeat)
{
    auto stream = makeStream(*auth, {.channel = {.firstPause = 5ms, .longestPause = 40ms, .heartbeat = 200ms},
                                     .ringWait = 300ms});
    stream->start();
    ASSERT_TRUE(waitUntil([&] { return standIn->realtime().heartbeatsAnswered() >= 2; }));
    EXPECT_TRUE(sent(u"access_token"_s).isEmpty());
    const QString first = auth->accessToken().value_or(QString());

    // Within a minute of its end the session renews the token, which the
    // service, a minute on, signs with other times.
    standIn->setClockSkew(60);
    now = now.addSecs(3600 - 30);
    ASSERT_TRUE(waitUntil([&] { return !sent(u"access_token"_s).isEmpty(); }));
    const int beats = standIn->realtime().heartbeatsAnswered();
    ASSERT_TRUE(waitUntil([&] { return standIn->realtime().heartbeatsAnswered() >= beats + 2; }));
    const QList<PhoenixFrame> handed = sent(u"access_token"_s);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_NE(handed[0].payload.value(u"access_token"_s).toString(), first);
    EXPECT_EQ(stream->channel().lastToken(), handed[0].payload.value(u"access_token"_s).toString());
    EXPECT_TRUE(stream->isConnected());
}

} // namespace
