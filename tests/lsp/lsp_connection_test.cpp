#include "lsp/lsp_connection.h"

#include "lsp_test_support.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A connection to the scripted server, started.
class Connected {
public:
    explicit Connected(const QByteArray& script, LSPConnection::Alarm alarm = &LSPConnection::singleShot)
        : server(script), connection(server.transport())
    {
        connection.onEnd = [this](const std::optional<QString>& reason) { ends.append(reason); };
        connection.startAlarm = std::move(alarm);
        EXPECT_TRUE(connection.start().has_value());
    }

    // Sends a request; the reply lands in the returned slot.
    std::shared_ptr<std::optional<LSPConnection::Reply>> send(const QString& method, const JSON& params = JSON(),
                                                              std::optional<std::chrono::milliseconds> timeout = {},
                                                              LSPRequest* handle = nullptr)
    {
        auto slot = std::make_shared<std::optional<LSPConnection::Reply>>();
        const LSPRequest request = connection.request(method, params, timeout, [slot](LSPConnection::Reply reply) {
            EXPECT_FALSE(slot->has_value()) << "answered twice";
            *slot = std::move(reply);
        });
        if (handle)
            *handle = request;
        return slot;
    }

    LSPConnection::Reply call(const QString& method, const JSON& params = JSON(),
                              std::optional<std::chrono::milliseconds> timeout = {})
    {
        const auto slot = send(method, params, timeout);
        EXPECT_TRUE(waitUntil([&] { return slot->has_value(); }));
        return slot->value_or(std::unexpected(LSPFailure::cancelled()));
    }

    FakeServer server;
    LSPConnection connection;
    QList<std::optional<QString>> ends;
};

TEST(LSPConnection, NumbersRequestsFromOneAndWritesParamsOnlyWhenGiven)
{
    Connected c("");
    EXPECT_EQ(c.call(u"first"_s), JSON());
    EXPECT_EQ(c.call(u"second"_s, JSON(JSON::Object())), JSON());
    const QList<JSON> sent = c.server.received();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(*sent[0].find(u"id"_s), JSON(1));
    EXPECT_EQ(sent[0].find(u"params"_s), nullptr);
    EXPECT_EQ(*sent[1].find(u"id"_s), JSON(2));
    EXPECT_EQ(*sent[1].find(u"params"_s), JSON(JSON::Object()));
    EXPECT_EQ(*sent[1].find(u"jsonrpc"_s), JSON(u"2.0"_s));
}

TEST(LSPConnection, MatchesAnswersThatComeOutOfOrder)
{
    Connected c("a hold\nb hold\nc release\n");
    const auto a = c.send(u"a"_s);
    const auto b = c.send(u"b"_s);
    EXPECT_EQ(c.call(u"c"_s), JSON());
    ASSERT_TRUE(waitUntil([&] { return a->has_value() && b->has_value(); }));
    EXPECT_EQ(**a, JSON(1));
    EXPECT_EQ(**b, JSON(2));
}

TEST(LSPConnection, ReadsErrorAnswersAndMissingResults)
{
    Connected c("refused error {\"code\": -32601}\n"
                "worded error {\"code\": 5, \"message\": \"No such thing\"}\n"
                "nullError send {\"jsonrpc\": \"2.0\", \"id\": 3, \"error\": null, \"result\": 5}\n"
                "nullError silent\n"
                "noResult send {\"jsonrpc\": \"2.0\", \"id\": 4}\n"
                "noResult silent\n");
    EXPECT_EQ(c.call(u"refused"_s), std::unexpected(LSPFailure::response(-32601, u"The server refused."_s)));
    EXPECT_EQ(c.call(u"worded"_s), std::unexpected(LSPFailure::response(5, u"No such thing"_s)));
    EXPECT_EQ(c.call(u"nullError"_s), JSON(5));
    EXPECT_EQ(c.call(u"noResult"_s), JSON());
}

TEST(LSPConnection, DropsAnswersToUnknownOrMalformedIds)
{
    // Before the real answer come one for an id nobody waits for, a string id,
    // a fractional one, a batch and a body that is no JSON; 1.0 is the id 1.
    Connected c("ask send {\"jsonrpc\": \"2.0\", \"id\": 99, \"result\": \"stray\"}\n"
                "ask send {\"jsonrpc\": \"2.0\", \"id\": \"1\", \"result\": \"string\"}\n"
                "ask send {\"jsonrpc\": \"2.0\", \"id\": 1.5, \"result\": \"fraction\"}\n"
                "ask raw Content-Length: 2\\r\\n\\r\\n[]\n"
                "ask raw Content-Length: 3\\r\\n\\r\\nabc\n"
                "ask raw Content-Length: 37\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\"id\":1.0,\"result\":7}\n");
    EXPECT_EQ(c.call(u"ask"_s), JSON(7));
    EXPECT_TRUE(c.ends.isEmpty());
}

// An answer whose body is not JSON fails its request at once, when its id can
// be read before the fault; a broken message of the server's own, or one
// without an id, is dropped and the request waits for its real answer.
TEST(LSPConnection, FailsARequestWhoseAnswerCameUnreadable)
{
    const struct {
        const char* name;
        QByteArray script;
        LSPConnection::Reply reply;
    } cases[] = {
        {"a declared length 10 bytes short",
         "ask raw Content-Length: 43\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"capabilities\":{}}}\n"
         "ask silent\n",
         std::unexpected(LSPFailure::unreadable(u"it ends inside its JSON, as if its declared length were short"_s))},
        {"a whole body that is not JSON",
         "ask raw Content-Length: 37\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":tru}\n"
         "ask silent\n",
         std::unexpected(LSPFailure::unreadable(u"it isn't JSON from byte 33"_s))},
        {"the server's own broken request",
         "ask raw Content-Length: 34\\r\\n\\r\\n{\"id\":1,\"method\":\"x\",\"params\":[1,}\n"
         "ask raw Content-Length: 38\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":true}\n"
         "ask silent\n",
         JSON(true)},
        {"an id cut off with the body",
         "ask raw Content-Length: 23\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\"id\":1\n"
         "ask silent\n",
         std::unexpected(LSPFailure::timedOut())},
    };
    for (const auto& row : cases) {
        Connected c(row.script);
        const LSPConnection::Reply reply = c.call(u"ask"_s, JSON(), 2s);
        EXPECT_EQ(reply, row.reply) << row.name << ": " << (reply ? "an answer" : reply.error().text().toStdString());
    }
}

TEST(LSPConnection, TimesOutWithoutTellingTheServerAndDropsTheLateAnswer)
{
    Connected c("slow hold\nlater release\n");
    EXPECT_EQ(c.call(u"slow"_s, JSON(), 200ms), std::unexpected(LSPFailure::timedOut()));
    // The held answer now arrives and finds nobody; the next request is fine.
    EXPECT_EQ(c.call(u"later"_s), JSON());
    EXPECT_TRUE(c.server.received(u"$/cancelRequest"_s).isEmpty());
}

TEST(LSPConnection, SendsOneCancelNoticeForAGivenUpRequest)
{
    Connected c("slow silent\n");
    LSPRequest handle;
    const auto slot = c.send(u"slow"_s, JSON(), {}, &handle);
    handle.cancel();
    handle.cancel();
    EXPECT_EQ(*slot, std::unexpected(LSPFailure::cancelled()));
    EXPECT_EQ(c.call(u"after"_s), JSON());
    const QList<JSON> notices = c.server.received(u"$/cancelRequest"_s);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(*notices[0].find({u"params"_s, u"id"_s}), JSON(1));

    // Given up after its answer: nothing more is sent.
    LSPRequest answered;
    const auto done = c.send(u"quick"_s, JSON(), {}, &answered);
    ASSERT_TRUE(waitUntil([&] { return done->has_value(); }));
    answered.cancel();
    EXPECT_EQ(c.call(u"last"_s), JSON());
    EXPECT_EQ(c.server.received(u"$/cancelRequest"_s).size(), 1);
}

TEST(LSPConnection, FailsEveryWaitingRequestWhenTheServerExitsMidRequest)
{
    Connected c("one silent\ntwo exit 4 it fell over\n");
    const auto one = c.send(u"one"_s);
    const auto two = c.send(u"two"_s);
    ASSERT_TRUE(waitUntil([&] { return one->has_value() && two->has_value(); }));
    EXPECT_EQ(*one, std::unexpected(LSPFailure::ended()));
    EXPECT_EQ(*two, std::unexpected(LSPFailure::ended()));
    ASSERT_TRUE(waitUntil([&] { return !c.ends.isEmpty(); }));
    EXPECT_EQ(c.ends, (QList<std::optional<QString>>{u"it fell over"_s}));
    // After the end: requests fail at once without an id, notices go nowhere.
    EXPECT_EQ(c.call(u"three"_s), std::unexpected(LSPFailure::ended()));
    c.connection.notify(u"late"_s, JSON());
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ends.size(), 1);
}

TEST(LSPConnection, OutlastsAServerThatWritesErrorsWithoutEnd)
{
    Connected c("ask flood\n");
    EXPECT_EQ(c.call(u"ask"_s, JSON(), 500ms), std::unexpected(LSPFailure::timedOut()));
    const auto waiting = c.send(u"again"_s);
    // On a busy machine the server may not have begun its flood by the time
    // the request timed out; the end is explained by it only once it has.
    ASSERT_TRUE(waitUntil([&] { return !c.server.received(u"$/flooding"_s).isEmpty(); }));
    c.connection.transport().stop();
    ASSERT_TRUE(waitUntil([&] { return !c.ends.isEmpty(); }));
    EXPECT_EQ(*waiting, std::unexpected(LSPFailure::ended()));
    // The explanation is the last line of the flood's bounded tail.
    EXPECT_EQ(c.ends, (QList<std::optional<QString>>{QString(1000, u'x')}));
}

// Hands everything to a process transport and notes when the process's end
// has been passed on to the connection.
class ObservedTransport : public LSPTransport {
public:
    explicit ObservedTransport(std::unique_ptr<LSPTransport> inner) : m_inner(std::move(inner)) {}

    std::expected<void, QString> start(DataHandler onData, EndHandler onEnd) override
    {
        return m_inner->start(std::move(onData), [this, onEnd = std::move(onEnd)](std::optional<QString> reason) {
            onEnd(std::move(reason));
            m_endPassedOn = true;
        });
    }
    void send(const QByteArray& bytes) override { m_inner->send(bytes); }
    void stop() override { m_inner->stop(); }

    bool endPassedOn() const { return m_endPassedOn; }

private:
    std::unique_ptr<LSPTransport> m_inner;
    std::atomic<bool> m_endPassedOn = false;
};

TEST(LSPConnection, EndedByItsOwnerFailsWaitingRequestsWithoutAReason)
{
    FakeServer server("slow silent\n");
    auto observed = std::make_unique<ObservedTransport>(server.transport());
    const ObservedTransport& transport = *observed;
    LSPConnection connection(std::move(observed));
    QList<std::optional<QString>> ends;
    connection.onEnd = [&](const std::optional<QString>& reason) { ends.append(reason); };
    ASSERT_TRUE(connection.start().has_value());
    std::optional<LSPConnection::Reply> reply;
    connection.request(u"slow"_s, JSON(), {}, [&](LSPConnection::Reply answer) { reply = std::move(answer); });
    connection.transport().stop();
    connection.end(std::nullopt);
    EXPECT_EQ(reply, std::unexpected(LSPFailure::ended()));
    // The process's own end comes later and changes nothing: once it has been
    // posted, one more turn of the event loop delivers it.
    ASSERT_TRUE(waitUntil([&] { return transport.endPassedOn(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, (QList<std::optional<QString>>{std::nullopt}));
}

TEST(LSPConnection, AnswersTheServersRequestsWithTheirOwnIds)
{
    Connected c("ask send {\"jsonrpc\": \"2.0\", \"id\": \"s-1\", \"method\": \"workspace/configuration\"}\n"
                "ask send {\"jsonrpc\": \"2.0\", \"id\": null, \"method\": \"note\", \"params\": 3}\n");
    QList<std::pair<QString, JSON>> notes;
    c.connection.onNotification = [&](const QString& method, const JSON& params) { notes.append({method, params}); };
    c.connection.onRequest = [](const QString& method, const JSON&) -> std::optional<JSON> { return JSON(method); };
    EXPECT_EQ(c.call(u"ask"_s), JSON());
    ASSERT_TRUE(waitUntil([&] { return c.server.received().size() >= 2; }));
    const JSON reply = c.server.received().at(1);
    EXPECT_EQ(*reply.find(u"id"_s), JSON(u"s-1"_s));
    EXPECT_EQ(*reply.find(u"result"_s), JSON(u"workspace/configuration"_s));
    EXPECT_EQ(notes, (QList<std::pair<QString, JSON>>{{u"note"_s, JSON(3)}}));
}

TEST(LSPConnection, AnswersNullWithoutARequestHandler)
{
    Connected c("ask send {\"jsonrpc\": \"2.0\", \"id\": 8, \"method\": \"window/workDoneProgress/create\"}\n");
    EXPECT_EQ(c.call(u"ask"_s), JSON());
    ASSERT_TRUE(waitUntil([&] { return c.server.received().size() >= 2; }));
    const JSON reply = c.server.received().at(1);
    EXPECT_EQ(*reply.find(u"id"_s), JSON(8));
    ASSERT_NE(reply.find(u"result"_s), nullptr);
    EXPECT_TRUE(reply.find(u"result"_s)->isNull());
}

// A stream that cannot be framed ends the connection at once with the reason:
// nothing more can be read, so waiting requests fail now, not at their time-outs.
TEST(LSPConnection, EndsWithTheReasonWhenItsStreamCannotBeRead)
{
    struct Case {
        QByteArray script;
        QString reason;
    } cases[] = {
        {"ask raw " + QByteArray(9000, 'x') + "\n",
         u"The server's output isn't framed as messages (it read \u201c"_s + QString(80, u'x') + u"\u201d)."_s},
        {"ask raw Content-Length: 67108864\\r\\n\\r\\n{}\n",
         u"The server announced a message of 64 MiB or more (\u201cContent-Length: 67108864\u201d), which isn't read."_s},
    };
    for (const Case& row : cases) {
        Connected c(row.script);
        EXPECT_EQ(c.call(u"ask"_s), std::unexpected(LSPFailure::ended()));
        EXPECT_TRUE(c.connection.hasEnded());
        EXPECT_EQ(c.ends, (QList<std::optional<QString>>{row.reason}));
    }
}

// A declared length larger than what the server wrote would read every later
// message into that body. Once such a frame has waited past the bound the
// framing is said to be broken and the connection ends as for a crash; a
// frame that came whole by then is left alone.
TEST(LSPConnection, EndsWhenABodyStopsShortOfItsLengthPastTheBound)
{
    QList<std::function<void()>> alarms;
    const auto byHand = [&](std::chrono::milliseconds bound, std::function<void()> fired) {
        EXPECT_EQ(bound, LSPConnection::frameStallBound);
        alarms.append(std::move(fired));
        return std::make_unique<QObject>();
    };
    {
        Connected c("ask raw Content-Length: 100\\r\\n\\r\\n{}\n", byHand);
        const auto asked = c.send(u"ask"_s);
        ASSERT_TRUE(waitUntil([&] { return alarms.size() == 1; }));
        EXPECT_FALSE(c.connection.hasEnded());
        alarms.takeFirst()();
        EXPECT_EQ(*asked, std::unexpected(LSPFailure::ended()));
        EXPECT_EQ(c.ends, (QList<std::optional<QString>>{u"The server's framing is broken: a message announced as "
                                                         u"\u201cContent-Length: 100\u201d never came whole."_s}));
    }
    {
        Connected c("first raw Content-Length: 33\\r\\n\\r\\n{\"jsonrpc\":\"2.0\",\n"
                    "second raw \"method\":\"late\"}\n",
                    byHand);
        QStringList heard;
        c.connection.onNotification = [&](const QString& method, const JSON&) { heard.append(method); };
        c.connection.notify(u"first"_s, JSON());
        ASSERT_TRUE(waitUntil([&] { return alarms.size() == 1; }));
        c.connection.notify(u"second"_s, JSON());
        ASSERT_TRUE(waitUntil([&] { return heard == QStringList{u"late"_s}; }));
        alarms.takeFirst()();
        EXPECT_EQ(c.call(u"ask"_s), LSPConnection::Reply(JSON()));
        EXPECT_TRUE(c.ends.isEmpty());
    }
}

} // namespace
