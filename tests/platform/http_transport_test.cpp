#include "platform/http_transport.h"

#include "support/loopback_http_server.h"
#include "support/test_certificate.h"
#include "support/wait_until.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;
using Outcome = std::expected<HTTPTransport::Response, TransportError>;

std::optional<Outcome> sendAndWait(HTTPTransport& transport, const HTTPTransport::Request& request)
{
    std::optional<Outcome> outcome;
    QObject context;
    transport.send(request, &context, [&outcome](Outcome result) { outcome = std::move(result); });
    waitUntil([&] { return outcome.has_value(); });
    return outcome;
}

TEST(HTTPTransport, GivesEveryStatusBackAsAnAnswerWithItsHeadersAndBody)
{
    struct Case {
        const char* name;
        Answer answer;
    };
    const std::vector<Case> cases{
        {"ok", {.status = 200, .headers = {{"X-RateLimit-Remaining", "4999"}}, .body = R"({"ok":true})"}},
        {"not found", {.status = 404, .headers = {}, .body = "Not Found"}},
        {"server error", {.status = 500, .headers = {}, .body = "<html>oops</html>"}},
        {"empty body", {.status = 204, .headers = {}, .body = {}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) { return row.answer; });
        HTTPTransport transport;
        const auto outcome =
            sendAndWait(transport, {.url = server.baseAddress().resolved(QUrl(QStringLiteral("repos?page=2"))),
                                    .method = "PATCH",
                                    .headers = {{"Authorization", "Bearer t0ken"}, {"Accept", "application/json"}},
                                    .body = "{\"title\":\"x\"}"});
        ASSERT_TRUE(outcome && outcome->has_value()) << (outcome ? outcome->error().message().toStdString() : "");
        EXPECT_EQ((*outcome)->status, row.answer.status);
        EXPECT_EQ((*outcome)->body, row.answer.body);
        for (const auto& [name, value] : row.answer.headers)
            EXPECT_EQ((*outcome)->header(name.toLower()), value);

        ASSERT_EQ(server.requests().size(), 1);
        const LoopbackHttpServer::Request& sent = server.requests().front();
        EXPECT_EQ(sent.method, "PATCH");
        EXPECT_EQ(sent.target, "/repos?page=2");
        EXPECT_EQ(sent.headers.value("authorization"), "Bearer t0ken");
        EXPECT_EQ(sent.body, "{\"title\":\"x\"}");
    }
}

TEST(HTTPTransport, FailsWithTheKindOfFailureWhenNoHTTPAnswerComes)
{
    HTTPTransport transport;

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("answer.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    const auto fromFile = sendAndWait(transport, {.url = QUrl::fromLocalFile(file.fileName())});
    ASSERT_TRUE(fromFile && !fromFile->has_value());
    EXPECT_EQ(fromFile->error().kind, TransportError::Kind::badServerResponse);

    // A server that takes the request and never answers.
    LoopbackHttpServer stalling([](const LoopbackHttpServer::Request&) { return std::nullopt; });
    const auto stalled =
        sendAndWait(transport, {.url = stalling.baseAddress(), .timeout = std::chrono::milliseconds(200)});
    ASSERT_TRUE(stalled && !stalled->has_value());
    EXPECT_EQ(stalled->error().kind, TransportError::Kind::timedOut);

    QUrl closedAddress;
    {
        LoopbackHttpServer gone([](const LoopbackHttpServer::Request&) { return Answer{}; });
        closedAddress = gone.baseAddress();
    }
    const auto refused = sendAndWait(transport, {.url = closedAddress});
    ASSERT_TRUE(refused && !refused->has_value());
    EXPECT_EQ(refused->error().kind, TransportError::Kind::refused);
    // The network layer's words are kept for the log; the user reads the
    // app's sentence, which says what to do.
    EXPECT_FALSE(refused->error().detail.isEmpty());
    EXPECT_FALSE(refused->error().message().contains(refused->error().detail));
    EXPECT_TRUE(refused->error().message().contains(QStringLiteral("try again"))) << refused->error().message().toStdString();

    // A status line, then the connection closes halfway through the body: the
    // half must not pass for the whole.
    LoopbackHttpServer cut([](const LoopbackHttpServer::Request&) {
        return Answer{.status = 200, .headers = {}, .body = R"([{"id":1},)", .declaredLength = 40};
    });
    const auto halfway = sendAndWait(transport, {.url = cut.baseAddress()});
    ASSERT_TRUE(halfway && !halfway->has_value());
    EXPECT_EQ(halfway->error().kind, TransportError::Kind::closed);
}

TEST(HTTPTransport, RefusesABodyPastItsLimitByItsBytesOrItsDeclaredLength)
{
    struct Case {
        const char* name;
        Answer answer;
        bool refused;
    };
    const qint64 limit = 64 * 1024;
    Answer declaredHuge{.status = 200, .headers = {}, .body = "{}"};
    declaredHuge.declaredLength = qsizetype(1) << 30;
    const std::vector<Case> cases{
        {"at the limit", {.status = 200, .headers = {}, .body = QByteArray(limit, 'x')}, false},
        {"one byte past it", {.status = 200, .headers = {}, .body = QByteArray(limit + 1, 'x')}, true},
        {"an error page past it", {.status = 500, .headers = {}, .body = QByteArray(4 * limit, 'x')}, true},
        {"a length declared past it", declaredHuge, true},
    };
    HTTPTransport transport;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server([&row](const LoopbackHttpServer::Request&) { return row.answer; });
        const auto outcome = sendAndWait(transport, {.url = server.baseAddress(), .bodyLimit = limit});
        ASSERT_TRUE(outcome);
        if (row.refused) {
            ASSERT_FALSE(outcome->has_value());
            EXPECT_EQ(outcome->error().kind, TransportError::Kind::tooLarge);
        } else {
            ASSERT_TRUE(outcome->has_value()) << outcome->error().message().toStdString();
            EXPECT_EQ((*outcome)->body.size(), limit);
        }
    }
}

TEST(HTTPTransport, DestroyingTheContextAbortsTheRequestWithoutAnAnswer)
{
    LoopbackHttpServer stalling([](const LoopbackHttpServer::Request&) { return std::nullopt; });
    HTTPTransport transport;
    bool called = false;
    auto context = std::make_unique<QObject>();
    transport.send({.url = stalling.baseAddress()}, context.get(), [&](Outcome) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return stalling.requests().size() == 1; }));
    context.reset();
    // A later request on the same transport is the barrier: it is answered
    // after the aborted one would have been.
    LoopbackHttpServer answering([](const LoopbackHttpServer::Request&) { return Answer{}; });
    ASSERT_TRUE(sendAndWait(transport, {.url = answering.baseAddress()}).value().has_value());
    EXPECT_FALSE(called);
}

TEST(HTTPTransport, RefusesAServerWhoseCertificateDoesNotVerifyAndTalksToOneThatDoes)
{
    QTemporaryDir folder;
    const std::optional<LoopbackHttpServer::Tls> tls = testCertificate(folder);
    if (!tls)
        GTEST_SKIP() << "the openssl command line is needed to make a test certificate";
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return Answer{.status = 200, .body = "hi"}; },
                              tls);
    HTTPTransport transport;

    const auto untrusted = sendAndWait(transport, {.url = server.baseAddress()});
    ASSERT_TRUE(untrusted && !untrusted->has_value());
    EXPECT_EQ(untrusted->error().kind, TransportError::Kind::certificateRefused);
    EXPECT_TRUE(server.requests().isEmpty());

    // Trusted as an authority, the same certificate carries the request.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(tls->certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    HTTPTransport trustingTransport;
    const auto trusted = sendAndWait(trustingTransport, {.url = server.baseAddress()});
    QSslConfiguration::setDefaultConfiguration(original);
    ASSERT_TRUE(trusted && trusted->has_value()) << trusted->error().message().toStdString();
    EXPECT_EQ((*trusted)->body, "hi");
    EXPECT_EQ(server.requests().size(), 1);
}

// A redirect carries the caller's credentials only to the same scheme, host
// and port: between two loopback servers, each way, the one redirected to
// gets no Authorization, apikey or cookie, while other headers follow. A 307
// or 308 keeps the method and the body, as a 301 or 302 does for all but
// POST; a 303, and a POST moved, ask with GET and no body. A body never goes
// to another origin: such a redirect fails, naming the redirect, and the
// other server hears nothing. Every method, with and without a body, meets
// every redirect status, within its origin and across.
TEST(HTTPTransport, CredentialsFollowARedirectOnlyWithinTheirOrigin)
{
    enum class To { same, other };
    struct Row {
        QByteArray method;
        QByteArray body;
        int status;
        To to;
        // The server first asked; the other one is the other origin.
        int first;
    };
    std::vector<Row> rows;
    for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT"), QByteArray("PATCH"), QByteArray("DELETE")})
        for (const QByteArray& body : {QByteArray(R"({"refresh_token":"SECRET-REFRESH"})"), QByteArray()})
            for (const int status : {301, 302, 303, 307, 308})
                for (const To to : {To::same, To::other})
                    rows.push_back({method, body, status, to, int(rows.size() % 2)});
    for (const Row& row : rows) {
        const bool toGet = row.status == 303 || ((row.status == 301 || row.status == 302) && row.method == "POST");
        const QByteArray landedMethod = toGet ? QByteArray("GET") : row.method;
        const QByteArray landedBody = toGet ? QByteArray() : row.body;
        const bool refused = row.to == To::other && !landedBody.isEmpty();
        SCOPED_TRACE(row.method.toStdString() + (row.body.isEmpty() ? " without" : " with") + " a body, " +
                     std::to_string(row.status) + (row.to == To::same ? " within its origin" : " to the other"));
        std::array<QUrl, 2> bases;
        std::array<std::unique_ptr<LoopbackHttpServer>, 2> servers;
        for (int at = 0; at < 2; ++at) {
            servers[at] = std::make_unique<LoopbackHttpServer>([&, at](const LoopbackHttpServer::Request& request) {
                if (request.path() != "/hop")
                    return Answer{.status = 200, .body = "landed"};
                const QUrl base = row.to == To::same ? bases[at] : bases[1 - at];
                return Answer{.status = row.status,
                              .headers = {{"Location", base.resolved(QUrl(QStringLiteral("land"))).toEncoded()}}};
            });
            bases[at] = servers[at]->baseAddress();
        }
        HTTPTransport transport;
        const auto outcome = sendAndWait(
            transport, {.url = bases[row.first].resolved(QUrl(QStringLiteral("hop"))),
                        .method = row.method,
                        .headers = {{"Authorization", "Bearer SECRET-TOKEN"},
                                    {"apikey", "SECRET-KEY"},
                                    {"Cookie", "session=SECRET"},
                                    {"Accept", "application/json"}},
                        .body = row.body});
        ASSERT_TRUE(outcome);
        const LoopbackHttpServer& landing = *servers[row.to == To::same ? row.first : 1 - row.first];
        if (refused) {
            ASSERT_FALSE(outcome->has_value());
            EXPECT_EQ(outcome->error().kind, TransportError::Kind::redirectRefused);
            EXPECT_TRUE(outcome->error().message().contains(QStringLiteral("redirect")))
                << outcome->error().message().toStdString();
            EXPECT_TRUE(landing.requests().isEmpty());
            continue;
        }
        ASSERT_TRUE(outcome->has_value()) << outcome->error().message().toStdString();
        EXPECT_EQ((*outcome)->body, "landed");
        ASSERT_FALSE(landing.requests().isEmpty());
        const LoopbackHttpServer::Request& landed = landing.requests().back();
        EXPECT_EQ(landed.path(), "/land");
        EXPECT_EQ(landed.method, landedMethod);
        EXPECT_EQ(landed.body, landedBody);
        EXPECT_EQ(landed.headers.value("accept"), "application/json");
        const bool credentialsArrive = row.to == To::same;
        for (const QByteArray name : {"authorization", "apikey", "cookie"})
            EXPECT_EQ(landed.headers.contains(name), credentialsArrive) << name.constData();
        if (credentialsArrive) {
            EXPECT_EQ(landed.headers.value("authorization"), "Bearer SECRET-TOKEN");
        }
    }
}

// A redirect from https to http is never followed: the request fails, and the
// plain server hears nothing.
TEST(HTTPTransport, ARedirectFromHttpsToHttpFails)
{
    QTemporaryDir folder;
    const std::optional<LoopbackHttpServer::Tls> tls = testCertificate(folder);
    if (!tls)
        GTEST_SKIP() << "the openssl command line is needed to make a test certificate";
    LoopbackHttpServer plain([](const LoopbackHttpServer::Request&) { return Answer{.status = 200, .body = "landed"}; });
    LoopbackHttpServer secure(
        [&plain](const LoopbackHttpServer::Request&) {
            return Answer{.status = 302, .headers = {{"Location", plain.baseAddress().toEncoded()}}};
        },
        tls);
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(tls->certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    HTTPTransport transport;
    const auto outcome =
        sendAndWait(transport, {.url = secure.baseAddress(), .headers = {{"Authorization", "Bearer SECRET-TOKEN"}}});
    QSslConfiguration::setDefaultConfiguration(original);
    ASSERT_TRUE(outcome && !outcome->has_value());
    EXPECT_EQ(outcome->error().kind, TransportError::Kind::redirectRefused);
    EXPECT_EQ(secure.requests().size(), 1);
    EXPECT_TRUE(plain.requests().isEmpty());
}

} // namespace
