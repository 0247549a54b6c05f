#include "forge/github_client.h"

#include "forge_call.h"
#include "forge_printers.h"
#include "support/github_stand_in.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;

class GitHubOperations : public testing::Test {
protected:
    GitHubOperations() { github.addLogin(QStringLiteral("t"), QStringLiteral("mona")); }

    template <typename T> Forge::Result<T> call(const std::function<void(const QObject*, Forge::Done<T>)>& operation)
    {
        return forgeCall<T>(operation);
    }
    // With nothing sent yet the index is -1, for which value() gives an empty text where at()
    // would assert.
    QString lastDocument() const { return github.documents().value(github.documents().size() - 1); }

    GitHubStandIn github;
    HTTPTransport transport;
    GitHubClient client{transport, TokenStore::known(QStringLiteral("t")), github.baseAddress()};
    const RepoSlug slug{QStringLiteral("acme"), QStringLiteral("shop")};
};

TEST_F(GitHubOperations, ListsRepositoriesUnarchivedFirstThenByLatestPush)
{
    const QSet<QString> mona{QStringLiteral("mona")};
    // Archived, and with the latest push of all: it must still come last, so being archived weighs
    // more than the date.
    github.addRepository(
        {QStringLiteral("acme"), QStringLiteral("old"), mona, true, QStringLiteral("2026-12-16T10:00:00Z")});
    github.addRepository({QStringLiteral("acme"), QStringLiteral("never"), mona, false, QString()});
    // This repository and the next have the same push time and must keep the order GitHub gave
    // them, which requires a stable sort. "never" has no push time and follows those that have
    // one.
    github.addRepository(
        {QStringLiteral("acme"), QStringLiteral("first"), mona, false, QStringLiteral("2026-01-01T00:00:00Z")});
    github.addRepository(
        {QStringLiteral("acme"), QStringLiteral("second"), mona, false, QStringLiteral("2026-01-01T00:00:00Z")});
    // No login is set for this one, so "mona" cannot see it and it must be absent from the list.
    github.addRepository({QStringLiteral("other"), QStringLiteral("hidden"), {}, false, QString()});
    const auto listed = call<QList<RepositorySummary>>([&](auto c, auto done) { client.repositories(c, done); });
    ASSERT_TRUE(listed) << listed.error().message().toStdString();
    QStringList names;
    for (const RepositorySummary& repository : *listed)
        names.append(repository.name);
    EXPECT_EQ(names, (QStringList{u"first"_qs, u"second"_qs, u"never"_qs, u"old"_qs}));
    EXPECT_EQ(listed->front().ownerLogin, QStringLiteral("acme"));
    EXPECT_EQ(listed->front().defaultBranchName, QStringLiteral("main"));
    EXPECT_EQ(listed->front().id, GitHubStandIn::repositoryID(u"acme"_qs, u"first"_qs));
}

TEST_F(GitHubOperations, ReadsEveryRepositoryInOneQueryAndLeavesOutTheOnesGitHubCannotFind)
{
    const QSet<QString> mona{QStringLiteral("mona")};
    github.addRepository({QStringLiteral("acme"), QStringLiteral("a"), mona, false, QString(), 2});
    // The quote in the name has to be escaped in the document; otherwise the name would end early
    // and the whole query would break, not just this repository.
    github.addRepository({QStringLiteral("acme"), QStringLiteral("c\"q"), mona, false, QString(), 0});
    const QList<RepoSlug> slugs{{u"acme"_qs, u"a"_qs}, {u"acme"_qs, u"b"_qs}, {u"acme"_qs, u"c\"q"_qs}};
    const auto read = call<ForgeRead>([&](auto c, auto done) { client.read(slugs, c, done); });
    ASSERT_TRUE(read) << read.error().message().toStdString();
    EXPECT_EQ(github.documents().size(), 1);
    for (const char* alias : {"repo0:", "issues0:", "repo1:", "issues1:", "repo2:", "issues2:"})
        EXPECT_TRUE(lastDocument().contains(QLatin1StringView(alias))) << alias;
    EXPECT_EQ(read->facts.keys().size(), 2);
    ASSERT_TRUE(read->facts.contains(slugs[0]));
    // A repository that is not found is left out of the facts and does not fail the read, so
    // callers must ask contains() before they rely on a value.
    EXPECT_FALSE(read->facts.contains(slugs[1]));
    ASSERT_TRUE(read->facts.contains(slugs[2]));
    const RepositoryFacts& facts = read->facts.value(slugs[0]);
    EXPECT_EQ(facts.nameWithOwner, QStringLiteral("acme/a"));
    ASSERT_EQ(facts.pullRequests.nodes.size(), 2);
    EXPECT_EQ(facts.pullRequests.nodes[0].checksState(), CIState::passed);
    ASSERT_TRUE(facts.issues);
    EXPECT_EQ(facts.issues->totalCount, 0);
    ASSERT_TRUE(read->rateLimit);
    EXPECT_EQ(read->rateLimit->remaining, GitHubStandIn::budget - 1);
}

TEST_F(GitHubOperations, FoldsIssuesIntoTheirRepositoryWhateverTheOrderAndSkipsNullAliases)
{
    // The issues of alias 0 come before their repository, so they must be held until it has been
    // read. Alias 1 has issues but a null repository and gives no facts. Alias 2 has a repository
    // but null issues, and its facts stay with the issues unset. A null rate limit is allowed.
    github.answerOperation(u"Portfolio"_qs, R"({"data":{
        "issues0":{"issues":{"totalCount":2,"nodes":[
            {"id":"I1","number":1,"title":"One","state":"OPEN","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z"},
            {"id":"I2","number":2,"title":"Two","state":"CLOSED","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00+02:00"}]}},
        "repo0":{"id":"R0","nameWithOwner":"acme/a","pullRequests":{"nodes":[]}},
        "rateLimit":null,
        "repo1":null,"issues1":{"issues":{"totalCount":0,"nodes":[]}},
        "repo2":{"id":"R2","nameWithOwner":"acme/c","pullRequests":{"nodes":[]}},"issues2":null}})");
    const QList<RepoSlug> slugs{{u"acme"_qs, u"a"_qs}, {u"acme"_qs, u"b"_qs}, {u"acme"_qs, u"c"_qs}};
    const auto read = call<ForgeRead>([&](auto c, auto done) { client.read(slugs, c, done); });
    ASSERT_TRUE(read) << read.error().message().toStdString();
    EXPECT_FALSE(read->rateLimit);
    ASSERT_TRUE(read->facts.value(slugs[0]).issues);
    EXPECT_EQ(read->facts.value(slugs[0]).issues->nodes.size(), 2);
    // Offsets are converted to UTC: midnight on 1 January at +02:00 is 22:00 on 31 December.
    EXPECT_EQ(read->facts.value(slugs[0]).issues->nodes[1].updatedAt,
              QDateTime(QDate(2025, 12, 31), QTime(22, 0), Qt::UTC));
    EXPECT_FALSE(read->facts.contains(slugs[1]));
    // Unset issues mean that they could not be read, which differs from the zero issues in a list
    // that was read.
    EXPECT_FALSE(read->facts.value(slugs[2]).issues);

    struct Case {
        const char* name;
        const char* data;
    };
    // One bad value anywhere fails the whole read as undecodable: a state or mergeable word
    // outside the known ones, a time with fractions of a second, or a rate limit without its
    // reset. Nothing is guessed and no half-read facts are handed out.
    const Case refused[] = {
        {"unknown issue state",
         R"({"issues0":{"issues":{"totalCount":1,"nodes":[{"id":"I","number":1,"title":"T","state":"LOCKED","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z"}]}}})"},
        {"fractional seconds",
         R"({"repo0":{"id":"R","nameWithOwner":"a/b","pushedAt":"2026-01-01T00:00:00.5Z","pullRequests":{"nodes":[]}}})"},
        {"rate limit without reset", R"({"rateLimit":{"cost":1,"remaining":2}})"},
        {"unknown mergeable",
         R"({"repo0":{"id":"R","nameWithOwner":"a/b","pullRequests":{"nodes":[{"id":"P","number":1,"title":"T","isDraft":false,"mergeable":"MAYBE","createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z","headRefOid":"a","headRefName":"h","baseRefName":"main","commits":{"totalCount":0,"nodes":[]},"files":{"totalCount":0}}]}}})"},
    };
    for (const Case& row : refused) {
        SCOPED_TRACE(row.name);
        github.answerOperation(u"Portfolio"_qs, QByteArray(R"({"data":)") + row.data + "}");
        const auto failed = call<ForgeRead>([&](auto c, auto done) { client.read(slugs, c, done); });
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind, ClientError::Kind::undecodable);
    }
}

TEST_F(GitHubOperations, MapsBranchesAndClosedChangesAndGivesNoneForAMissingRepository)
{
    // The second branch's target has none of the commit fields. It must still be listed, with an
    // empty oid and headline and no date. The default flag comes from comparing names with
    // defaultBranchRef.
    github.answerOperation(u"Branches"_qs,
                           R"({"data":{"repository":{"defaultBranchRef":{"name":"main"},"refs":{"nodes":[
        {"name":"main","target":{"oid":"m1","messageHeadline":"Tip","committedDate":"2026-01-01T00:00:00Z"}},
        {"name":"tagged","target":{}}]}}}})");
    const auto branches = call<QList<BranchSummary>>([&](auto c, auto done) { client.branches(slug, c, done); });
    ASSERT_TRUE(branches) << branches.error().message().toStdString();
    ASSERT_EQ(branches->size(), 2);
    EXPECT_EQ(branches->at(0), (BranchSummary{u"main"_qs, true, u"m1"_qs, u"Tip"_qs,
                                              QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)}));
    EXPECT_EQ(branches->at(1), (BranchSummary{u"tagged"_qs, false, QString(), QString(), std::nullopt}));
    EXPECT_TRUE(lastDocument().contains(QStringLiteral("repository(owner: \"acme\", name: \"shop\")")));

    // The finishing time is the merge time if there is one, else the closing time. Change 3 was
    // never merged and takes 1 February from closedAt; change 4 was merged on 1 March and closed
    // on 2 March, and takes the merge. Its missing url is accepted too.
    github.answerOperation(u"ClosedPullRequests"_qs, R"({"data":{"repository":{"pullRequests":{"nodes":[
        {"number":3,"id":"P3","title":"Closed","merged":false,"mergedAt":null,"closedAt":"2026-02-01T00:00:00Z","url":"https://github.com/acme/shop/pull/3","headRefOid":"h3","headRefName":"x","baseRefName":"main"},
        {"number":4,"id":"P4","title":"Merged","merged":true,"mergedAt":"2026-03-01T00:00:00Z","closedAt":"2026-03-02T00:00:00Z","headRefOid":"h4","headRefName":"y","baseRefName":"main"}]}}}})");
    const auto closed = call<QList<ClosedChange>>([&](auto c, auto done) { client.closedChanges(slug, 30, c, done); });
    ASSERT_TRUE(closed) << closed.error().message().toStdString();
    ASSERT_EQ(closed->size(), 2);
    EXPECT_FALSE(closed->at(0).wasMerged);
    EXPECT_EQ(closed->at(0).finishedAt, QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(closed->at(0).url, QUrl(u"https://github.com/acme/shop/pull/3"_qs));
    EXPECT_EQ(closed->at(1).finishedAt, QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
    // The limit passed by the caller is written into the document, so GitHub does the cutting and
    // not the client.
    EXPECT_TRUE(lastDocument().contains(QStringLiteral("first: 30,\n")));

    // A null repository gives empty lists and no error, so callers cannot tell a missing
    // repository from an empty one by these two calls.
    github.answerOperation(u"Branches"_qs, R"({"data":{"repository":null}})");
    github.answerOperation(u"ClosedPullRequests"_qs, R"({"data":{"repository":null}})");
    EXPECT_EQ(call<QList<BranchSummary>>([&](auto c, auto done) { client.branches(slug, c, done); }),
              QList<BranchSummary>());
    EXPECT_EQ(call<QList<ClosedChange>>([&](auto c, auto done) { client.closedChanges(slug, 5, c, done); }),
              QList<ClosedChange>());
}

TEST_F(GitHubOperations, MergesAtTheReviewedHeadWithTheBodyOfItsMethod)
{
    github.answerOperation(
        u"mergePullRequest"_qs,
        R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,"mergeCommit":{"oid":"m9"}}}}})");
    // The description holds a backslash followed by the letter n, not a line break. Escaping must
    // keep the two apart: the backslash is doubled, while the real line breaks before the trailer
    // become "\n".
    const MergeMessage message{.title = u"Fix \"login\""_qs,
                               .description = u"Body\\n"_qs,
                               .number = 12,
                               .head = u"h"_qs,
                               .base = u"main"_qs,
                               .read = {.reader = u"ana"_qs, .oid = u"abc"_qs, .read = 1, .total = 1}};
    const auto merge = [&](MergeMethod method, std::optional<MergeMessage> with) {
        return call<QString>(
            [&](auto c, auto done) { client.merge(slug, 12, u"PR12"_qs, u"abc"_qs, method, with, c, done); });
    };
    EXPECT_EQ(merge(MergeMethod::squash, message).value_or(QString()), QStringLiteral("m9"));
    EXPECT_TRUE(lastDocument().contains(QStringLiteral("expectedHeadOid: \"abc\",\n    mergeMethod: SQUASH,\n    "
                                                       "commitBody: \"Body\\\\n\\n\\nRead-By: ana via Tavrin")));
    // The 12 is the length of "commitBody: ", so the parser starts at the opening quote. Read
    // back, the literal must equal the message's own body.
    EXPECT_EQ(GitHubStandIn::literalAt(lastDocument(), lastDocument().indexOf(u"commitBody: "_qs) + 12),
              *message.body(MergeMethod::squash));
    // A message is passed, but rebase has no body to write, so the member is left out just as it
    // is when no message is given.
    ASSERT_TRUE(merge(MergeMethod::rebase, message));
    EXPECT_FALSE(lastDocument().contains(QStringLiteral("commitBody")));
    ASSERT_TRUE(merge(MergeMethod::merge, std::nullopt));
    EXPECT_FALSE(lastDocument().contains(QStringLiteral("commitBody")));
    // The expected head is sent even without a message; it ties the merge to the commit that was
    // read, so GitHub refuses if the branch has moved.
    EXPECT_TRUE(lastDocument().contains(QStringLiteral("expectedHeadOid: \"abc\"")));

    github.answerOperation(u"mergePullRequest"_qs,
                           R"({"data":{"mergePullRequest":{"pullRequest":{"merged":false,"mergeCommit":null}}}})");
    // A reply that is not merged and names no commit is still a success, with an empty oid. The
    // fallback "x" shows that the empty text is the value and not a failure.
    EXPECT_EQ(merge(MergeMethod::merge, std::nullopt).value_or(u"x"_qs), QString());
    // With a null payload and an error beside it the merge fails, and the message is GitHub's own
    // sentence.
    github.answerOperation(u"mergePullRequest"_qs,
                           R"({"data":{"mergePullRequest":null},"errors":[{"message":"Head branch was modified."}]})");
    EXPECT_EQ(merge(MergeMethod::merge, std::nullopt).error().message(), QStringLiteral("Head branch was modified."));
}

TEST_F(GitHubOperations, OpensChangesAndFailsAChangeWhoseReplyCarriesErrors)
{
    github.answerOperation(
        u"createPullRequest"_qs,
        R"({"data":{"createPullRequest":{"pullRequest":{"number":7,"id":"PR7","url":null,"headRefOid":"h7"}}}})");
    const auto opened = call<OpenedChange>([&](auto c, auto done) {
        client.openDraftChange(slug, u"R1"_qs, u"feature/x"_qs, u"main"_qs, u"Tab\there"_qs, u"Line\nnext"_qs, c, done);
    });
    ASSERT_TRUE(opened) << opened.error().message().toStdString();
    // A null url is accepted and stays unset; the number, id and head oid are carried over from
    // the reply.
    EXPECT_EQ(*opened, (OpenedChange{7, u"PR7"_qs, u"h7"_qs, std::nullopt}));
    EXPECT_TRUE(lastDocument().contains(
        QStringLiteral("title: \"Tab\\there\",\n    body: \"Line\\nnext\",\n    draft: true\n")));

    // The payload looks complete, yet the error beside it makes the update fail. A login query
    // keeps usable data in that case, but a write must not be reported as done when GitHub
    // objected.
    github.answerOperation(
        u"updatePullRequest"_qs,
        R"({"data":{"updatePullRequest":{"pullRequest":{"id":"PR7"}}},"errors":[{"message":"Not allowed"}]})");
    const auto updated =
        call<void>([&](auto c, auto done) { client.updateDescription(slug, 7, u"PR7"_qs, u"New"_qs, c, done); });
    // Type and path were not in the reply and stay unset, which is not the same as an empty text
    // or an empty path.
    EXPECT_EQ(updated.error(), ClientError::graphQL({GraphQLError{u"Not allowed"_qs, std::nullopt, std::nullopt}}));
    github.answerOperation(u"updatePullRequest"_qs, R"({"data":{"updatePullRequest":{"pullRequest":{"id":"PR7"}}}})");
    // Retargeting goes through the same mutation as the description; only the field written into
    // the document differs.
    EXPECT_TRUE(call<void>([&](auto c, auto done) { client.retarget(slug, 7, u"PR7"_qs, u"dev"_qs, c, done); }));
    EXPECT_TRUE(lastDocument().contains(QStringLiteral("baseRefName: \"dev\"")));

    // A null ref without errors counts as done, since the call returns no value that would need
    // it.
    github.answerOperation(u"createRef"_qs, R"({"data":{"createRef":{"ref":null}}})");
    EXPECT_TRUE(call<void>([&](auto c, auto done) {
        client.createBranch(slug, u"R1"_qs, u"feature/y"_qs, u"abc"_qs, u"main"_qs, c, done);
    }));
    EXPECT_TRUE(lastDocument().contains(QStringLiteral("name: \"refs/heads/feature/y\"")));
}

TEST_F(GitHubOperations, ReadsAPipelineHalfByHalf)
{
    // The nodes cover the gaps a reply may have: a null entry, a check without a name, a link that
    // is not a web address, an empty link, and environments that appear twice or not at all.
    github.answerOperation(u"Pipeline"_qs, R"({"data":{
        "checks":{"object":{"statusCheckRollup":{"contexts":{"nodes":[
            {"__typename":"CheckRun","name":"build","status":"COMPLETED","conclusion":"SUCCESS","detailsUrl":"https://ci/1",
             "checkSuite":{"workflowRun":{"workflow":{"name":"CI"}}}},
            null,
            {"__typename":"CheckRun","status":"IN_PROGRESS","detailsUrl":"mailto:x@y","checkSuite":{"workflowRun":null}},
            {"__typename":"StatusContext","context":"ci/lint","state":"PENDING","targetUrl":""}]}}}},
        "deploys":{"object":{"deployments":{"nodes":[
            {"environment":"production","state":"ACTIVE","latestStatus":{"state":"SUCCESS","environmentUrl":"https://shop.example","logUrl":"https://log/1"}},
            {"environment":"production","state":"ACTIVE","latestStatus":{"state":"FAILURE"}},
            {"environment":"preview","state":"PENDING"},
            {"state":"QUEUED"},{"state":"ACTIVE"}]}}}}})");
    const auto pipeline = call<CommitPipeline>([&](auto c, auto done) { client.pipeline(slug, u"abc"_qs, c, done); });
    ASSERT_TRUE(pipeline) << pipeline.error().message().toStdString();
    EXPECT_EQ(pipeline->oid, QStringLiteral("abc"));
    // Four nodes give three checks, as the null one is skipped. The workflow's name goes in front
    // of the check's, "CI / build"; without a name it is called "Check". The mailto address and
    // the empty target are dropped, and the checks themselves stay.
    EXPECT_EQ(pipeline->checks,
              (QList<CommitPipeline::Check>{{u"CI / build"_qs, CIState::passed, QUrl(u"https://ci/1"_qs)},
                                            {u"Check"_qs, CIState::running, std::nullopt},
                                            {u"ci/lint"_qs, CIState::running, std::nullopt}}));
    // One deployment is kept per environment, the first in the list: the failed "production" after
    // the successful one does not show. The two entries without an environment share the name
    // "Deployment", so the queued one stays and the active one goes.
    EXPECT_EQ(pipeline->deployments,
              (QList<CommitPipeline::Deployment>{
                  {u"production"_qs, CIState::passed, QUrl(u"https://shop.example"_qs), QUrl(u"https://log/1"_qs)},
                  {u"preview"_qs, CIState::waiting, std::nullopt, std::nullopt},
                  {u"Deployment"_qs, CIState::waiting, std::nullopt, std::nullopt}}));

    struct Case {
        const char* name;
        const char* body;
        bool checks;
        bool deployments;
    };
    // A half is missing only if an error's path begins with its alias, so "deploys" followed by
    // "object" counts against the deployments. An index at the start of a path, or no path, names
    // neither half; both are then present and empty, as they are for a commit that was not found.
    const Case halves[] = {
        {"checks refused",
         R"({"data":{"checks":null,"deploys":{"object":null}},"errors":[{"type":"FORBIDDEN","path":["checks"],"message":"no"}]})",
         false, true},
        {"deploys refused",
         R"({"data":{"checks":{"object":null},"deploys":null},"errors":[{"type":"FORBIDDEN","path":["deploys","object"],"message":"no"}]})",
         true, false},
        {"refusal by index",
         R"({"data":{"checks":null},"errors":[{"type":"FORBIDDEN","path":[0],"message":"no"},{"type":"FORBIDDEN","message":"no"}]})",
         true, true},
        {"commit not found", R"({"data":{"checks":{"object":null},"deploys":{"object":null}}})", true, true},
    };
    for (const Case& row : halves) {
        SCOPED_TRACE(row.name);
        github.answerOperation(u"Pipeline"_qs, row.body);
        const auto read = call<CommitPipeline>([&](auto c, auto done) { client.pipeline(slug, u"abc"_qs, c, done); });
        // A refused half does not fail the call: the other half is still delivered, so callers
        // have to check each one.
        ASSERT_TRUE(read) << read.error().message().toStdString();
        EXPECT_EQ(read->checks.has_value(), row.checks);
        EXPECT_EQ(read->deployments.has_value(), row.deployments);
        // Holds for both outcomes, as a missing half is replaced by an empty list here.
        EXPECT_TRUE(read->checks.value_or(QList<CommitPipeline::Check>()).isEmpty());
    }
    // This node has a name but no "__typename" to tell a check run from a status. That fails the
    // whole pipeline as undecodable, while a null node is merely skipped.
    github.answerOperation(
        u"Pipeline"_qs,
        R"({"data":{"checks":{"object":{"statusCheckRollup":{"contexts":{"nodes":[{"name":"x"}]}}}}}})");
    EXPECT_EQ(call<CommitPipeline>([&](auto c, auto done) { client.pipeline(slug, u"abc"_qs, c, done); }).error().kind,
              ClientError::Kind::undecodable);
}

} // namespace
