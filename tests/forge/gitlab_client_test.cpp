#include "gitlab_fixture.h"
#include "support/waiting_tokens.h"

#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {

using GitLabAnswer = LoopbackHttpServer::Answer;

class GitLabClientTest : public GitLabFixture {
protected:
    // Sends the fields as a PUT to merge request 7 of slug and hands back the raw body, so a test
    // sees the request and the error with no decoding in between. Tests that expect the write to
    // succeed first add merge request 7 or set an answer for its path.
    Forge::Result<QByteArray> write(const GitLabClient::Form& fields)
    {
        return call<QByteArray>([&](auto c, auto done) {
            client.sendForm("PUT",
                            QStringLiteral("/projects/") + GitLabClient::projectPath(slug) +
                                QStringLiteral("/merge_requests/7"),
                            fields, c, done);
        });
    }
    // A renewal that answers on the next turn of the event loop.
    GitLabClient renewingWith(Forge::Result<QString> fresh)
    {
        // The renewal counts into this fixture, so the client it is given to must not outlive the
        // test.
        return renewingClient([this, fresh](const QObject* context, Forge::Done<QString> done) {
            ++renewals;
            // Giving the context to the timer makes Qt drop the answer if that object is destroyed
            // first. The result and the callback are copied because the renewal has returned by
            // the time the timer fires.
            QTimer::singleShot(0, context, [fresh, done] { done(fresh); });
        });
    }

    // Runs on across every client renewingWith makes in one test, so later checks compare with a
    // running total.
    int renewals = 0;
};

TEST_F(GitLabClientTest, SendsNothingWithoutAToken)
{
    // An empty optional means no token is saved, which is a different case from a saved token that
    // the server refuses.
    token.reset();
    EXPECT_EQ(login().error(), ClientError::of(ClientError::Kind::notAuthenticated).from(Provider::gitlab));
    EXPECT_EQ(login().error().message(), QStringLiteral("Tavrin is not connected to GitLab yet."));
    // A write and a merge must stop where the read did, before a connection is made.
    EXPECT_EQ(write({{QStringLiteral("title"), QStringLiteral("x")}}).error().kind,
              ClientError::Kind::notAuthenticated);
    const auto merged = call<QString>([&](auto c, auto done) {
        client.merge(slug, 7, {}, QStringLiteral("abc"), MergeMethod::merge, std::nullopt, c, done);
    });
    EXPECT_EQ(merged.error().kind, ClientError::Kind::notAuthenticated);
    // The record covers the whole test, so this one check speaks for all the calls above.
    EXPECT_TRUE(gitlab.requests().isEmpty());
}

TEST_F(GitLabClientTest, WritesProjectPathsAsOneEncodedSegment)
{
    // The slash, hyphen, dot, underscore, space and plus are percent-encoded while é stays as it
    // is. An owner may hold a slash itself: group/sub with my app has two, and both become %2F,
    // which keeps the project a single path segment.
    const struct {
        RepoSlug slug;
        QString path;
    } cases[] = {
        {{QStringLiteral("acme"), QStringLiteral("web-app")}, QStringLiteral("acme%2Fweb%2Dapp")},
        {{QStringLiteral("a.b"), QStringLiteral("c_d")}, QStringLiteral("a%2Eb%2Fc%5Fd")},
        {{QStringLiteral("group/sub"), QStringLiteral("my app")}, QStringLiteral("group%2Fsub%2Fmy%20app")},
        {{QStringLiteral("équipe"), QStringLiteral("app+1")}, QStringLiteral("équipe%2Fapp%2B1")},
    };
    // The slug bound here hides the fixture's slug for the length of the loop.
    for (const auto& [slug, path] : cases)
        EXPECT_EQ(GitLabClient::projectPath(slug), path) << path.toStdString();

    // The encoded slash reaches the server as it was written.
    const RepoSlug nested{QStringLiteral("group/sub"), QStringLiteral("my app")};
    addProject(42, nested);
    ASSERT_TRUE(call<QList<BranchSummary>>([&](auto c, auto done) { client.branches(nested, c, done); }));
    // The targets() list leaves out the /api/v4 prefix that a request's own target carries, but
    // keeps the query.
    EXPECT_EQ(gitlab.targets().back(), "/projects/group%2Fsub%2Fmy%20app/repository/branches?per_page=100");
}

TEST_F(GitLabClientTest, SendsTheBearerTokenWithFixedHeadersAndFormEncodedWrites)
{
    ASSERT_EQ(login().value_or(std::nullopt), QStringLiteral("octo"));
    const LoopbackHttpServer::Request& read = gitlab.requests().front();
    EXPECT_EQ(read.method, "GET");
    EXPECT_EQ(read.target, "/api/v4/user");
    EXPECT_EQ(read.headers.value("authorization"), "Bearer t-gl");
    EXPECT_EQ(read.headers.value("accept"), "application/json");
    EXPECT_EQ(read.headers.value("user-agent"), "Tavrin");
    // A read has no body, so it must not announce a content type either.
    EXPECT_FALSE(read.headers.contains("content-type"));
    EXPECT_TRUE(read.body.isEmpty());

    // The write below needs this merge request, since the last check of the test reads the changed
    // title back from it.
    addProject(42, slug).mergeRequests.append(GitLabStandIn::mergeRequest(7, QStringLiteral("opened"), "fix"));
    ASSERT_TRUE(write({{QStringLiteral("description"), QStringLiteral("a&b=c")},
                       {QStringLiteral("title"), QStringLiteral("Fix a/b")}}));
    const LoopbackHttpServer::Request& sent = gitlab.requests().back();
    EXPECT_EQ(sent.method, "PUT");
    // The address carries an encoded hyphen as the hyphen it stands for, which
    // the server reads alike; the slash stays encoded.
    EXPECT_EQ(sent.target, "/api/v4/projects/acme%2Fweb-app/merge_requests/7");
    EXPECT_EQ(sent.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer t-gl");
    // Inside a value & becomes %26 and = becomes %3D, so a&b=c cannot be taken for a second field.
    // A space is written as %20, not as a plus.
    EXPECT_EQ(sent.body, "description=a%26b%3Dc&title=Fix%20a%2Fb");
    EXPECT_EQ(sent.form().value(QStringLiteral("description")), QStringLiteral("a&b=c"));
    EXPECT_EQ(gitlab.project(slug.text()).mergeRequests[0][QStringLiteral("title")], QStringLiteral("Fix a/b"));
}

// Every error names GitLab, and a refusal shows GitLab's "message" rather
// than the body it came in.
TEST_F(GitLabClientTest, TurnsStatusesIntoErrorsWithGitLabsMessage)
{
    addProject(42, slug).mergeRequests.append(GitLabStandIn::mergeRequest(7, QStringLiteral("opened"), "fix"));
    // The answer is set for the path as it arrives: without /api/v4 and with a bare hyphen, not
    // the %2D that projectPath writes.
    const QByteArray path = "/projects/acme%2Fweb-app/merge_requests/7";
    // Marks an expected error as GitLab's and wraps it, so that it fits the same column as a
    // successful result.
    const auto gitlabError = [](const ClientError& error) { return std::unexpected(error.from(Provider::gitlab)); };
    const struct {
        const char* name;
        // Header names match in either case: Retry-After and retry-after both give a pause. Only a
        // number does so; a 429 with a date or with no header counts as a spent read budget.
        GitLabAnswer answer;
        // A list of messages is joined with "; " and a plain string is taken as it is. A message
        // of another shape, or a body that is not JSON, is shown whole, and bytes that are not
        // UTF-8 leave the error without text.
        Forge::Result<QByteArray> outcome;
        // A pause of 1.5 seconds stays 1.5 in the error but reads as 2 in this text. The row that
        // succeeds has no message to compare.
        QString message;
    } cases[] = {
        {"pause",
         {429, {{"Retry-After", "30"}}, ""},
         gitlabError(ClientError::secondaryRateLimited(30)),
         QStringLiteral("GitLab asked for a pause of 30 seconds before the next write.")},
        {"fractional pause",
         {429, {{"retry-after", "1.5"}}, ""},
         gitlabError(ClientError::secondaryRateLimited(1.5)),
         QStringLiteral("GitLab asked for a pause of 2 seconds before the next write.")},
        {"pause as a date",
         {429, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, ""},
         gitlabError(ClientError::rateLimited(std::nullopt)),
         QStringLiteral("GitLab's hourly read budget is spent.")},
        {"no pause",
         {429, {}, ""},
         gitlabError(ClientError::rateLimited(std::nullopt)),
         QStringLiteral("GitLab's hourly read budget is spent.")},
        {"refused token", GitLabAnswer::json(401, R"({"message":"401 Unauthorized"})"),
         gitlabError(ClientError::of(ClientError::Kind::unauthorized)),
         QStringLiteral("GitLab rejected the saved token. Connecting again will replace it.")},
        // Outside a merge a conflict is GitLab's own sentence.
        {"conflict", GitLabAnswer::json(409, R"({"message":["Another open merge request already exists"]})"),
         gitlabError(ClientError::http(409, QStringLiteral("Another open merge request already exists"))),
         QStringLiteral("GitLab replied 409. Another open merge request already exists")},
        {"several messages", GitLabAnswer::json(400, R"({"message":["Title is too long","Branch is missing"]})"),
         gitlabError(ClientError::http(400, QStringLiteral("Title is too long; Branch is missing"))),
         QStringLiteral("GitLab replied 400. Title is too long; Branch is missing")},
        {"message text", GitLabAnswer::json(404, R"({"message":"404 Project Not Found"})"),
         gitlabError(ClientError::http(404, QStringLiteral("404 Project Not Found"))),
         QStringLiteral("GitLab replied 404. 404 Project Not Found")},
        {"message of another shape", GitLabAnswer::json(400, R"({"message":{"title":["is too long"]}})"),
         gitlabError(ClientError::http(400, QStringLiteral(R"({"message":{"title":["is too long"]}})"))),
         QStringLiteral(R"(GitLab replied 400. {"message":{"title":["is too long"]}})")},
        {"forbidden",
         {403, {}, "403 Forbidden"},
         gitlabError(ClientError::http(403, QStringLiteral("403 Forbidden"))),
         QStringLiteral("GitLab replied 403. 403 Forbidden")},
        {"server error page",
         {502, {{"Content-Type", "text/html"}}, "<html><body>Bad gateway</body></html>"},
         gitlabError(ClientError::http(502, QStringLiteral("<html><body>Bad gateway</body></html>"))),
         QStringLiteral("GitLab replied 502. <html><body>Bad gateway</body></html>")},
        {"body not UTF-8",
         {500, {}, QByteArray("\xff\xfe", 2)},
         gitlabError(ClientError::http(500, std::nullopt)),
         QStringLiteral("GitLab replied 500.")},
        {"no content", {204, {}, ""}, QByteArray(), QString()},
    };
    for (const auto& [name, answer, outcome, message] : cases) {
        // Replaces the answer the row before left on the same path.
        gitlab.answerPath(path, answer);
        const auto written = write({{QStringLiteral("title"), QStringLiteral("t")}});
        EXPECT_EQ(written, outcome) << name;
        // Calling error() on a result that holds a value is not allowed, so the 204 row stops
        // here.
        if (!written) {
            EXPECT_EQ(written.error().message(), message) << name;
        }
    }
}

TEST_F(GitLabClientTest, RenewsARefusedTokenOnceAndKeepsTheFreshOne)
{
    // Without a renewal a 401 fails at once.
    token = QStringLiteral("t-old");
    EXPECT_EQ(login().error(), ClientError::of(ClientError::Kind::unauthorized).from(Provider::gitlab));
    EXPECT_EQ(gitlab.requests().size(), 1);

    // Renewed: sent again with the fresh token, which the keychain now holds.
    gitlab.addToken(QStringLiteral("t-fresh"), QStringLiteral("octo"));
    EXPECT_EQ(login(renewingWith(QStringLiteral("t-fresh"))).value_or(std::nullopt), QStringLiteral("octo"));
    // One request from the login above, then t-old refused and t-fresh accepted: three in all.
    ASSERT_EQ(gitlab.requests().size(), 3);
    EXPECT_EQ(gitlab.requests()[1].headers.value("authorization"), "Bearer t-old");
    EXPECT_EQ(gitlab.requests()[2].headers.value("authorization"), "Bearer t-fresh");
    // The renewal changes the store only. The token member still says t-old, so each login below
    // starts with a refusal again.
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), QStringLiteral("t-fresh"));
    EXPECT_EQ(renewals, 1);

    // Refused again after the renewal: unauthorized, the fresh token kept.
    EXPECT_EQ(login(renewingWith(QStringLiteral("t-also-refused"))).error(),
              ClientError::of(ClientError::Kind::unauthorized).from(Provider::gitlab));
    // Two more sends, t-old and then t-also-refused. The second 401 starts no further renewal,
    // which keeps a refused token from looping.
    EXPECT_EQ(gitlab.requests().size(), 5);
    EXPECT_EQ(renewals, 2);
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), QStringLiteral("t-also-refused"));

    // The account refuses: its error after one send, the keychain untouched.
    EXPECT_EQ(
        login(renewingWith(std::unexpected(ClientError::renewalRefused(403, QStringLiteral("GitLab link removed")))))
            .error(),
        ClientError::renewalRefused(403, QStringLiteral("GitLab link removed")));
    // Only t-old was sent this time. With no fresh token there is nothing to send again, and the
    // renewal's own error reaches the caller.
    EXPECT_EQ(gitlab.requests().size(), 6);
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), QStringLiteral("t-also-refused"));
}

// A renewal may answer after the caller is gone: the request then ends there,
// sending nothing again and answering no one.
TEST_F(GitLabClientTest, ACallerGoneDuringTheRenewalGetsNoAnswerAndNothingIsResent)
{
    token = QStringLiteral("t-old");
    gitlab.addToken(QStringLiteral("t-fresh"), QStringLiteral("octo"));
    // Keeps the renewal's callback, which lets the test choose the moment the renewal answers.
    Forge::Done<QString> renewed;
    const GitLabClient renewing =
        renewingClient([&renewed](const QObject*, Forge::Done<QString> done) { renewed = std::move(done); });
    bool answered = false;
    // Lives on the heap so that it can be destroyed while the request is still under way.
    auto caller = std::make_unique<QObject>();
    renewing.login(caller.get(), [&answered](const Forge::Result<std::optional<QString>>&) { answered = true; });
    waitUntil([&] { return bool(renewed); });
    // Stops the test if the wait ran out, because renewed would then be empty and must not be
    // called.
    ASSERT_TRUE(renewed);
    // The caller has to go before the renewal answers; the other way round the login could still
    // be sent again and answered.
    caller.reset();
    renewed(QStringLiteral("t-fresh"));

    // A later call with the fresh token is answered, so the first had its turn.
    token = QStringLiteral("t-fresh");
    EXPECT_EQ(login().value_or(std::nullopt), QStringLiteral("octo"));
    EXPECT_FALSE(answered);
    // The refused login and the later one make two. A resend after the renewal would have made
    // three.
    ASSERT_EQ(gitlab.requests().size(), 2);
    EXPECT_EQ(gitlab.requests()[0].headers.value("authorization"), "Bearer t-old");
}

TEST_F(GitLabClientTest, TellsOfflineAndUnreadableAnswersApart)
{
    addProject(42, slug);
    // Three answers with status 200 that still cannot be used: JSON cut short, a null where the
    // name belongs, which counts as missing, and an object where a list is due.
    gitlab.answerPath("/user", GitLabAnswer::json(200, R"({"username": )"));
    EXPECT_EQ(login().error().kind, ClientError::Kind::undecodable);
    gitlab.answerPath("/user", GitLabAnswer::json(200, R"({"username": null})"));
    EXPECT_EQ(login().error(), ClientError::undecodable(QStringLiteral("\"username\" is missing")));
    gitlab.answerPath("/projects", GitLabAnswer::json(200, R"({"message": "not a list"})"));
    EXPECT_EQ(call<QList<RepositorySummary>>([&](auto c, auto done) { client.repositories(c, done); }).error(),
              ClientError::undecodable(QStringLiteral("the answer is not a JSON list")));

    // Nothing listens at the address any more.
    gitlab.close();
    // A failed connection is its own kind, even though an answer is still set for this path.
    EXPECT_EQ(login().error(), ClientError::of(ClientError::Kind::offline));
}

} // namespace
