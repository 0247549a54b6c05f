#include "forge/github_client.h"

#include "forge_call.h"
#include "forge_printers.h"
#include "platform/log_ring.h"
#include "support/github_stand_in.h"
#include "support/log_lines.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;

class GitHubClientTest : public testing::Test {
protected:
    // Ties the token "t-main" to the login "mona", which is what a viewer query sent with that
    // token is expected to return.
    GitHubClientTest() { github.addLogin(QStringLiteral("t-main"), QStringLiteral("mona")); }

    // T has to be named at each call, since it cannot be deduced from a lambda passed as a
    // std::function.
    template <typename T> Forge::Result<T> call(const std::function<void(const QObject*, Forge::Done<T>)>& operation)
    {
        return forgeCall<T>(operation);
    }
    Forge::Result<std::optional<QString>> login()
    {
        return call<std::optional<QString>>([&](const QObject* c, auto done) { client.login(c, std::move(done)); });
    }

    GitHubStandIn github;
    HTTPTransport transport;
    // Holds one of three things: a token, an empty optional when none is saved, or a KeychainError
    // when the keychain could not be read.
    TokenStore::Lookup token = QStringLiteral("t-main");
    // The lookup reads the member at the time of the call, so a test can assign another token
    // after the client was built.
    GitHubClient client{transport, [this](const QObject*, const TokenStore::LookupDone& done) { done(token); },
                        github.baseAddress()};
    const RepoSlug slug{QStringLiteral("acme"), QStringLiteral("shop")};
};

TEST_F(GitHubClientTest, SendsNothingWithoutAToken)
{
    // The lookup itself succeeds here and finds nothing. That is a different case from a lookup
    // that fails, though both end as notAuthenticated.
    token = std::optional<QString>();
    EXPECT_EQ(login().error(), ClientError::of(ClientError::Kind::notAuthenticated));
    const auto files = call<QList<ChangedFile>>([&](auto c, auto done) { client.changedFiles(slug, 1, c, done); });
    EXPECT_EQ(files.error().message(), QStringLiteral("Tavrin is not connected to GitHub yet."));
    // A write is tried as well as the two reads, so that the missing token is seen to stop it
    // before anything is sent.
    const auto merged = call<QString>([&](auto c, auto done) {
        client.merge(slug, 1, QStringLiteral("PR1"), QStringLiteral("abc"), MergeMethod::squash, std::nullopt, c, done);
    });
    EXPECT_EQ(merged.error().kind, ClientError::Kind::notAuthenticated);
    EXPECT_TRUE(github.requests().isEmpty());
}

// A keychain that cannot be read is not the user's being signed out: the
// call fails with the keychain's own reason.
TEST_F(GitHubClientTest, AKeychainThatCannotBeReadIsNamedAndNothingIsSent)
{
    const KeychainError locked(KeychainError::Kind::denied, QStringLiteral("The collection is locked."));
    token = std::unexpected(locked);
    const ClientError error = login().error();
    EXPECT_EQ(error.kind, ClientError::Kind::notAuthenticated);
    // The kind is the same as for a missing token; the sentence tells the two apart, with the
    // keychain's own text appended to the client's.
    EXPECT_EQ(error.message(),
              QStringLiteral("Tavrin could not read the saved sign-in from the keyring. ") + locked.message());
    EXPECT_TRUE(github.requests().isEmpty());
}

TEST_F(GitHubClientTest, SendsTheDocumentAsTheOnlyMemberWithTheBearerToken)
{
    ASSERT_EQ(login().value_or(std::nullopt), QStringLiteral("mona"));
    ASSERT_EQ(github.requests().size(), 1);
    const LoopbackHttpServer::Request& sent = github.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/graphql");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer t-main");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.headers.value("user-agent"), "Tavrin");
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    // The body has no "variables" member: values are written into the document itself as literals,
    // which is why their escaping matters.
    EXPECT_EQ(body.keys(), QStringList{QStringLiteral("query")});
    EXPECT_EQ(body.value("query").toString(), QStringLiteral("query Viewer {\n  viewer { login }\n}"));

    // One file is less than a full page, so the read ends after a single request and
    // requests().back() is that request.
    github.setFileCount(slug.owner, slug.name, 7, 1);
    ASSERT_TRUE(call<QList<ChangedFile>>([&](auto c, auto done) { client.changedFiles(slug, 7, c, done); }));
    const LoopbackHttpServer::Request& rest = github.requests().back();
    EXPECT_EQ(rest.target, "/repos/acme/shop/pulls/7/files?per_page=100&page=1");
    EXPECT_EQ(rest.headers.value("accept"), "application/vnd.github+json");
    EXPECT_EQ(rest.headers.value("x-github-api-version"), "2022-11-28");
    EXPECT_EQ(rest.headers.value("authorization"), "Bearer t-main");
}

TEST_F(GitHubClientTest, TurnsStatusesAndRateLimitHeadersIntoErrors)
{
    const QDateTime reset = QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC);
    // The message shows the reset in the machine's own time zone and locale, so the expected text
    // is formatted the same way here and not written out.
    const QString resetTime = QLocale().toString(reset.toLocalTime().time(), QLocale::ShortFormat);
    struct Case {
        const char* name;
        Answer answer;
        ClientError error;
        QString message;
    };
    // The rows fix which sign decides. A 401 is unauthorized even with both limit headers present.
    // Otherwise a numeric Retry-After gives a pause: 1.5 stays 1.5 in the error and is rounded to
    // 2 in the sentence, and "0x10" reads as 16. A Retry-After that is a date or "5s" is passed
    // over, and a remaining count of 0 then means a spent budget, while 5 leaves a plain 403. An
    // empty body keeps the blank after "503."; bytes that are not UTF-8 leave no text at all.
    const std::vector<Case> cases{
        {"pause asked",
         {403, {{"Retry-After", "60"}}, "slow"},
         ClientError::secondaryRateLimited(60),
         QStringLiteral("GitHub asked for a pause of 60 seconds before the next write.")},
        {"pause rounded",
         {429, {{"Retry-After", "1.5"}}, ""},
         ClientError::secondaryRateLimited(1.5),
         QStringLiteral("GitHub asked for a pause of 2 seconds before the next write.")},
        {"one second",
         {429, {{"Retry-After", "1"}}, ""},
         ClientError::secondaryRateLimited(1),
         QStringLiteral("GitHub asked for a pause of 1 seconds before the next write.")},
        {"hexadecimal pause",
         {403, {{"Retry-After", "0x10"}}, ""},
         ClientError::secondaryRateLimited(16),
         QStringLiteral("GitHub asked for a pause of 16 seconds before the next write.")},
        {"budget spent",
         {429,
          {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"},
           {"X-RateLimit-Remaining", "0"},
           {"X-RateLimit-Reset", "1900000000"}},
          ""},
         ClientError::rateLimited(reset),
         QStringLiteral("GitHub's hourly read budget is spent. It comes back at ") + resetTime + u'.'},
        {"budget spent, no reset",
         {403, {{"Retry-After", "5s"}, {"x-ratelimit-remaining", "0"}}, ""},
         ClientError::rateLimited(std::nullopt),
         QStringLiteral("GitHub's hourly read budget is spent.")},
        {"forbidden",
         {403, {{"x-ratelimit-remaining", "5"}}, "no access"},
         ClientError::http(403, QStringLiteral("no access")),
         QStringLiteral("GitHub replied 403. no access")},
        {"unauthorized",
         {401, {{"Retry-After", "60"}, {"x-ratelimit-remaining", "0"}}, "{}"},
         ClientError::of(ClientError::Kind::unauthorized),
         QStringLiteral("GitHub rejected the saved token. Connecting again will replace it.")},
        {"bad gateway",
         {502, {}, "<html>Bad gateway</html>"},
         ClientError::http(502, QStringLiteral("<html>Bad gateway</html>")),
         QStringLiteral("GitHub replied 502. <html>Bad gateway</html>")},
        {"empty body", {503, {}, ""}, ClientError::http(503, QString()), QStringLiteral("GitHub replied 503. ")},
        {"not text",
         {500, {}, "\xff\xfe"},
         ClientError::http(500, std::nullopt),
         QStringLiteral("GitHub replied 500.")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        github.answerNext(row.answer);
        const auto outcome = login();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), row.error);
        EXPECT_EQ(outcome.error().message(), row.message);
    }
    // Shows that equality takes the reset time into account; without that the budget rows above
    // would pass with any time.
    EXPECT_NE(ClientError::rateLimited(std::nullopt), ClientError::rateLimited(reset));
}

TEST_F(GitHubClientTest, KeepsUsableDataBesideErrorsAndFailsOnReplyWithout)
{
    const auto reply = [this](const char* body) {
        github.answerNext(Answer::json(200, body));
        return login();
    };
    // The ring has to be installed before the reply is read, or the line about the partial
    // response would not be kept in it.
    LogRing::install();
    EXPECT_EQ(reply(R"({"data":{"viewer":{"login":"mona"}},"errors":[{"message":"a"},{"message":"b"}]})")
                  .value_or(std::nullopt),
              QStringLiteral("mona"));
    const QList<LogRing::Line> lines = LogRing::lines();
    // Searches all lines because other messages may stand in the ring. The messages of both errors
    // are joined into one line, "a; b".
    EXPECT_TRUE(std::ranges::any_of(lines, [](const LogRing::Line& line) {
        return line.category == u"github" && line.level == LogRing::Level::Error &&
               line.message == u"Partial response: a; b";
    }));
    // A path mixes names and list positions: the JSON value 0 must arrive as a qint64, not as the
    // text "0".
    const GraphQLError one{
        QStringLiteral("boom"), QStringLiteral("FORBIDDEN"),
        QList<GraphQLError::PathElement>{QStringLiteral("repo3"), QStringLiteral("pullRequests"), qint64(0)}};

    struct Case {
        const char* name;
        const char* body;
        ClientError error;
    };
    // Null data without errors is a GraphQL failure with an empty list. When the data has the
    // wrong shape, errors sent beside it win over the decoding failure, so GitHub's reason is the
    // one reported. Without them the reader's complaint about the field is kept. An error entry
    // lacking its message makes the whole reply undecodable.
    const std::vector<Case> cases{
        {"null data", R"({"data":null})", ClientError::graphQL({})},
        {"errors only", R"({"errors":[{"message":"boom","type":"FORBIDDEN","path":["repo3","pullRequests",0]}]})",
         ClientError::graphQL({one})},
        {"data of another shape with errors",
         R"({"data":{"viewer":{}},"errors":[{"message":"boom","type":"FORBIDDEN","path":["repo3","pullRequests",0]}]})",
         ClientError::graphQL({one})},
        {"data of another shape", R"({"data":{"viewer":{"login":7}}})",
         ClientError::undecodable(QStringLiteral("\"login\" is not a text"))},
        {"error without message", R"({"errors":[{"type":"X"}]})",
         ClientError::undecodable(QStringLiteral("\"message\" is missing"))},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto outcome = reply(row.body);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), row.error);
    }
    // An empty error list has no sentence of its own, so a general one stands in; a single error
    // is shown in its own words.
    EXPECT_EQ(reply(R"({"data":null})").error().message(), QStringLiteral("GitHub could not answer that query."));
    EXPECT_EQ(reply(R"({"errors":[{"message":"boom"}]})").error().message(), QStringLiteral("boom"));
    // An answer that does not read is said in the app's words; what was wrong
    // with it goes to the log.
    for (const char* broken : {R"({"data":{"viewer":{"lo)", "<html><body>Unicorn!</body></html>", "[1,2]"}) {
        // Three ways to be unreadable: JSON cut off in the middle, a page of HTML, and valid JSON
        // whose top level is an array instead of an object.
        SCOPED_TRACE(broken);
        // Made anew in each round and before the call, so that the lines searched below belong to
        // this reply.
        const LogLines log;
        const ClientError error = reply(broken).error();
        EXPECT_EQ(error.kind, ClientError::Kind::undecodable);
        EXPECT_EQ(error.message(), QStringLiteral("GitHub replied with something unreadable. Trying again is usually enough."));
        EXPECT_FALSE(LogLines::lines().filter(error.detail).isEmpty()) << "the reason is not logged";
    }
}

// GitHub answers a query over a spent budget with status 200, no data and an
// error whose type says so; the reset time comes in the headers.
TEST_F(GitHubClientTest, ASpentQueryBudgetIsARateLimitWithItsResetTime)
{
    const QDateTime reset = QDateTime::fromSecsSinceEpoch(1900000000, Qt::UTC);
    const auto spent = [](const char* type) {
        return QByteArray(R"({"errors":[{"type":")") + type +
               R"(","message":"API rate limit already exceeded for user ID 583231."}]})";
    };
    const QList<std::pair<QByteArray, QByteArray>> headers{{"x-ratelimit-remaining", "0"},
                                                           {"x-ratelimit-reset", "1900000000"}};
    struct Case {
        const char* name;
        Answer answer;
        Forge::Result<std::optional<QString>> outcome;
    };
    // The error's type makes the difference, not the headers: a remaining count of 0 beside good
    // data is still a success, and FORBIDDEN under the same headers stays a GraphQL error. The
    // headers only supply the reset time. "1e300" is a number but lies beyond any date, so the
    // limit is reported without a time.
    const std::vector<Case> cases{
        {"rate limited", {200, headers, spent("RATE_LIMITED")}, std::unexpected(ClientError::rateLimited(reset))},
        {"rate limit", {200, headers, spent("RATE_LIMIT")}, std::unexpected(ClientError::rateLimited(reset))},
        {"beside null data",
         {200, headers, R"({"data":null,"errors":[{"type":"RATE_LIMITED","message":"spent"}]})"},
         std::unexpected(ClientError::rateLimited(reset))},
        {"no reset header", {200, {}, spent("RATE_LIMITED")}, std::unexpected(ClientError::rateLimited(std::nullopt))},
        {"reset too far off",
         {200, {{"x-ratelimit-reset", "1e300"}}, spent("RATE_LIMITED")},
         std::unexpected(ClientError::rateLimited(std::nullopt))},
        {"another type",
         {200, headers, R"({"errors":[{"type":"FORBIDDEN","message":"no"}]})"},
         std::unexpected(ClientError::graphQL({GraphQLError{QStringLiteral("no"), QStringLiteral("FORBIDDEN"), {}}}))},
        // The last query of the budget is answered in full.
        {"last of the budget",
         {200, headers, R"({"data":{"viewer":{"login":"mona"}}})"},
         std::optional(QStringLiteral("mona"))},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        github.answerNext(row.answer);
        // Compares the whole result, so a row may expect a value as well as an error.
        EXPECT_EQ(login(), row.outcome);
    }

    // The stand-in counts the queries against the budget as GitHub does.
    ASSERT_TRUE(login());
    // Differs from the reset used in the rows above, so a time left over from one of them would be
    // noticed.
    const QDateTime later = QDateTime(QDate(2031, 5, 6), QTime(7, 8), Qt::UTC);
    github.spendBudget(later);
    const auto refused = login();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), ClientError::rateLimited(later));
    EXPECT_EQ(refused.error().message(), QStringLiteral("GitHub's hourly read budget is spent. It comes back at ") +
                                             QLocale().toString(later.toLocalTime().time(), QLocale::ShortFormat) +
                                             u'.');
}

TEST_F(GitHubClientTest, CallsAnUnreachableServerOffline)
{
    // Listening lets the system pick a free port, and closing leaves that port with no listener. A
    // connection to it is then refused, which is the failure wanted here, without a fixed port
    // number that could be in use.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    QUrl address(QStringLiteral("http://127.0.0.1/"));
    address.setPort(closed.serverPort());
    closed.close();
    const GitHubClient unreachable(
        transport, TokenStore::known(QStringLiteral("t")), address);
    const auto outcome =
        forgeCall<std::optional<QString>>([&](auto c, auto done) { unreachable.login(c, std::move(done)); });
    EXPECT_EQ(outcome.error(), ClientError::of(ClientError::Kind::offline));
    EXPECT_EQ(outcome.error().message(), QStringLiteral("No connection — Tavrin is showing what it last read."));
}

TEST_F(GitHubClientTest, CallsATimeOutOfflineButNotAnAnswerThatIsNoHTTP)
{
    // Returning no answer keeps the request waiting, so the 200 milliseconds given below run out.
    // The short limit keeps the test quick.
    LoopbackHttpServer stalling([](const LoopbackHttpServer::Request&) { return std::nullopt; });
    const auto stalled = forgeCall<HTTPTransport::Response>([&](auto c, auto done) {
        client.send({.url = stalling.baseAddress(), .timeout = std::chrono::milliseconds(200)}, c, done);
    });
    EXPECT_EQ(stalled.error(), ClientError::of(ClientError::Kind::offline));

    // A file address yields content but no HTTP status. Something did answer, so the result is a
    // transport error with badServerResponse and not offline.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("answer.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    const auto local = forgeCall<HTTPTransport::Response>(
        [&](auto c, auto done) { client.send({.url = QUrl::fromLocalFile(file.fileName())}, c, done); });
    ASSERT_FALSE(local);
    EXPECT_EQ(local.error().kind, ClientError::Kind::transport);
    EXPECT_EQ(local.error().transportError.kind, TransportError::Kind::badServerResponse);
}

TEST_F(GitHubClientTest, ReadsChangedFilesPageByPageUpToThirty)
{
    struct Case {
        int files;
        int requests;
        int kept;
    };
    // A page holds 100 files and a page that is not full ends the read. 99 files take one request;
    // 100 take two, as a full first page does not tell that it was the last; 250 take three. With
    // 5000 the read stops after 30 pages, so 30 times 100 files are kept, and the rest is left out
    // without an error.
    for (const Case row :
         {Case{0, 1, 0}, Case{99, 1, 99}, Case{100, 2, 100}, Case{250, 3, 250}, Case{5000, 30, 3000}}) {
        SCOPED_TRACE(row.files);
        github.setFileCount(slug.owner, slug.name, 4, row.files);
        const qsizetype before = github.requests().size();
        const auto files = call<QList<ChangedFile>>([&](auto c, auto done) { client.changedFiles(slug, 4, c, done); });
        ASSERT_TRUE(files) << files.error().message().toStdString();
        EXPECT_EQ(files->size(), row.kept);
        EXPECT_EQ(github.requests().size() - before, row.requests);
        if (row.kept > 0) {
            // The files are numbered from 0, so the last one kept out of 250 is "src/file249.c".
            // This catches pages that are repeated or out of order at the end.
            EXPECT_EQ(files->back().filename, QStringLiteral("src/file%1.c").arg(row.kept - 1));
        }
    }

    // A failure on a later page fails the whole read.
    const QByteArray fullPage = [] {
        // Exactly 100 entries are needed: with fewer the client would stop after this page and
        // never meet the failing one.
        QJsonArray page;
        for (int i = 0; i < 100; ++i)
            page.append(QJsonObject{{"sha", "a"},
                                    {"filename", QString::number(i)},
                                    {"status", "added"},
                                    {"additions", 1},
                                    {"deletions", 0},
                                    {"changes", 1}});
        return QJsonDocument(page).toJson();
    }();
    // Queued answers are used in order, first the full page and then the 500. The 100 files
    // already read are not returned as a partial list.
    github.answerNext(Answer::json(200, fullPage));
    github.answerNext(Answer::json(500, "down"));
    const auto failed = call<QList<ChangedFile>>([&](auto c, auto done) { client.changedFiles(slug, 4, c, done); });
    EXPECT_EQ(failed.error(), ClientError::http(500, QStringLiteral("down")));
}

TEST(GitHubStatus, ReadsAHeaderAsANumberOnlyWhenAllOfItIsOne)
{
    const auto status = [](const QByteArray& retryAfter) {
        // The same 403 comes out in two ways: as a pause if the header reads as a number, or as a
        // plain HTTP error with the body "x" if it does not.
        return GitHubClient::checkStatus({.status = 403, .headers = {{"Retry-After", retryAfter}}, .body = "x"});
    };
    // Sign, fraction and exponent are accepted, so "-2.5e1" is -25. The value is passed on as
    // read, negative or not.
    EXPECT_EQ(status("-2.5e1").error(), ClientError::secondaryRateLimited(-25));
    EXPECT_EQ(status("+3").error(), ClientError::secondaryRateLimited(3));
    EXPECT_EQ(status("inf").error().kind, ClientError::Kind::secondaryRateLimited);
    // Blanks on either side, a trailing letter, two signs and an empty header are each refused
    // whole; "5s" does not count as 5.
    for (const QByteArray& no :
         {QByteArray(" 5"), QByteArray("5 "), QByteArray("5s"), QByteArray("+-5"), QByteArray("")})
        EXPECT_EQ(status(no).error(), ClientError::http(403, QStringLiteral("x"))) << no.toStdString();
    // Success is not tied to status 200: a 204 with no headers and no body passes too.
    EXPECT_TRUE(GitHubClient::checkStatus({.status = 204, .headers = {}, .body = {}}));
}

// GraphQL goes under the base's path as REST does; an Enterprise server's
// REST base ends in "/api/v3" and its GraphQL is "/api/graphql".
TEST(GitHubEndpoint, KeepsTheAPIBasesPath)
{
    HTTPTransport transport;
    const struct {
        const char* base;
        const char* graphQL;
    } cases[] = {
        {"https://api.github.com/", "https://api.github.com/graphql"},
        {"https://api.github.com", "https://api.github.com/graphql"},
        {"https://github.example.com/api/v3", "https://github.example.com/api/graphql"},
        {"https://github.example.com/api/v3/", "https://github.example.com/api/graphql"},
        {"http://127.0.0.1:8080/github/", "http://127.0.0.1:8080/github/graphql"},
        {"https://host.example/v3/", "https://host.example/v3/graphql"},
    };
    // A missing slash at the end of the base makes no difference. Only the ending "/api/v3" is
    // exchanged for "/api/graphql"; a path of "/v3" alone is kept and gets "graphql" added, as
    // "/github/" does.
    for (const auto& [base, graphQL] : cases) {
        const GitHubClient client(
            transport, TokenStore::known(QStringLiteral("t")), QUrl(QString::fromUtf8(base)));
        EXPECT_EQ(client.graphQLEndpoint().toString().toStdString(), graphQL) << base;
    }
}

TEST_F(GitHubClientTest, PutsOwnerAndNameIntoTheFilesPathAsSegments)
{
    // The slash and the question mark in the name would otherwise start a new segment and a query.
    // They must arrive as %2F and %3F, and the blank in the owner as %20.
    const RepoSlug odd{QStringLiteral("a b"), QStringLiteral("c/d?e")};
    github.setFileCount(odd.owner, odd.name, 2, 1);
    const auto files = call<QList<ChangedFile>>([&](auto c, auto done) { client.changedFiles(odd, 2, c, done); });
    EXPECT_EQ(github.requests().back().target, "/repos/a%20b/c%2Fd%3Fe/pulls/2/files?per_page=100&page=1");
}

} // namespace
