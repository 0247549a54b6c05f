#include "forge/github_client.h"
#include "forge/github_router.h"

#include "forge_call.h"
#include "forge_printers.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/github_stand_in.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = LoopbackHttpServer::Answer;
using Login = GitHubRouter::Login;

// GoogleTest builds a new fixture for each test, so the settings file, the map and the request log
// start out empty every time.
class GitHubRouterTest : public testing::Test {
protected:
    GitHubRouterTest()
    {
        github.addLogin(u"t-main"_qs, u"mona"_qs);
        github.addLogin(u"t-bea"_qs, u"bea"_qs);
    }

    Login login(std::optional<QString> name, const QString& token, const QUrl& address = {})
    {
        return {std::move(name),
                std::make_shared<GitHubClient>(
                    transport, TokenStore::known(token), address.isEmpty() ? github.baseAddress() : address)};
    }
    // The router gets its logins through a callback, answered here at once. The lambda holds its
    // own copy of the list, so it can still be called after this method has returned.
    GitHubRouter router(QList<Login> logins) const
    {
        return GitHubRouter([logins](const QObject*, const GitHubRouter::LoginsDone& done) { done(logins); }, reach);
    }
    // The main login comes first, and several expectations below depend on that order.
    GitHubRouter both() { return router({login(std::nullopt, u"t-main"_qs), login(u"bea"_qs, u"t-bea"_qs)}); }

    // Reads the setting directly instead of asking the reach object, so the stored form itself is
    // checked, including the spelling of its keys. A missing setting and an empty map both come
    // out as an empty object; telling them apart takes defaults.contains.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(defaults.dataValue(DefaultsKeys::githubRepoLogins).value_or(QByteArray()))
            .object();
    }
    // The requests made with a token since the mark.
    int asked(const QByteArray& token, qsizetype since = 0) const
    {
        int count = 0;
        // Starting at an earlier log size skips the requests made before it. With a mark of 4 and
        // 6 requests logged, only indexes 4 and 5 are compared.
        for (qsizetype i = since; i < github.requests().size(); ++i)
            count += github.requests()[i].headers.value("authorization") == "Bearer " + token;
        return count;
    }
    // The readers are account names as registered in the constructor, not tokens. A login outside
    // the set does not get to see the repository.
    void add(const char* owner, const char* name, QSet<QString> readers, int pulls = 0)
    {
        github.addRepository({QString::fromUtf8(owner), QString::fromUtf8(name), std::move(readers), false,
                              u"2026-01-01T00:00:00Z"_qs, pulls});
    }
    Forge::Result<QList<RepositorySummary>> list(const GitHubRouter& forge)
    {
        // forgeCall supplies the context and the completion callback and hands the outcome back as
        // a return value, which lets the tests read top to bottom.
        return forgeCall<QList<RepositorySummary>>([&](auto c, auto done) { forge.repositories(c, done); });
    }
    Forge::Result<ForgeRead> read(const GitHubRouter& forge, const QList<RepoSlug>& slugs)
    {
        return forgeCall<ForgeRead>([&](auto c, auto done) { forge.read(slugs, c, done); });
    }

    // Declaration order matters: the settings path comes from the folder, and the reach object is
    // built on the settings. Destruction runs backwards, so the folder is removed after its users
    // are gone.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_qs)};
    GitHubReach reach{defaults};
    GitHubStandIn github;
    HTTPTransport transport;
    const QSet<QString> mona{u"mona"_qs};
    const QSet<QString> bea{u"bea"_qs};
    const QSet<QString> everyone{u"mona"_qs, u"bea"_qs};
};

// Both logins see acme/shared, and bea also sees it as Acme/Shared. Names are compared without
// regard to case, so the three registrations make two entries, and the spelling seen by the main
// login wins.
TEST_F(GitHubRouterTest, ListsEachRepositoryOnceForTheFirstLoginThatSeesIt)
{
    add("acme", "shared", everyone);
    add("bea", "private", bea);
    add("Acme", "Shared", bea);
    // Seeds an entry that the listing has to drop, since the main login sees this repository
    // itself.
    reach.remember({{u"acme/shared"_qs, u"bea"_qs}});

    const auto listed = list(both());
    ASSERT_TRUE(listed) << listed.error().message().toStdString();
    QStringList names;
    for (const RepositorySummary& repository : *listed)
        names.append(repository.ownerLogin + u'/' + repository.name);
    // Sorted because the order of the listing is not part of what is checked.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"acme/shared"_qs, u"bea/private"_qs}));
    // Only repositories that need a further login stay in the map; one missing from it goes to the
    // main login. The lookup below uses other capitals than the stored key and must still match.
    EXPECT_EQ(stored(), (QJsonObject{{"bea/private", "bea"}}));
    EXPECT_EQ(reach.remembered({u"BEA"_qs, u"Private"_qs}), u"bea"_qs);
}

TEST_F(GitHubRouterTest, ReadsAStoredMapOfAnotherShapeAsEmptyAndReplacesIt)
{
    add("bea", "private", bea);
    // The value 7 is not a login name, and it spoils the whole map: even the well-formed entry for
    // acme/x is then ignored. The next listing writes a fresh map over it.
    defaults.setData(DefaultsKeys::githubRepoLogins, R"({"acme/x":"bea","acme/y":7})");
    EXPECT_EQ(reach.remembered({u"acme"_qs, u"x"_qs}), std::nullopt);
    ASSERT_TRUE(list(both()));
    EXPECT_EQ(stored(), (QJsonObject{{"bea/private", "bea"}}));
}

// A 401 for the main login ends the listing with that error before bea is asked, and the map keeps
// its entry. An aborted listing must not erase what earlier ones learned.
TEST_F(GitHubRouterTest, StopsTheListingWhenGitHubRejectsTheMainToken)
{
    add("bea", "private", bea);
    reach.remember({{u"acme/x"_qs, u"bea"_qs}});
    const GitHubRouter forge = router({login(std::nullopt, u"t-gone"_qs), login(u"bea"_qs, u"t-bea"_qs)});
    EXPECT_EQ(list(forge).error(), ClientError::of(ClientError::Kind::unauthorized));
    EXPECT_EQ(asked("t-bea"), 0);
    EXPECT_EQ(stored(), (QJsonObject{{"acme/x", "bea"}}));

    // A further login's 401 is only one failure among others.
    const GitHubRouter other = router({login(std::nullopt, u"t-main"_qs), login(u"bea"_qs, u"t-gone"_qs)});
    // Visible to mona alone, so the single result below comes from the main login, while
    // bea/private stays out because the further login was rejected.
    add("acme", "mine", mona);
    const auto listed = list(other);
    ASSERT_TRUE(listed) << listed.error().message().toStdString();
    EXPECT_EQ(listed->size(), 1);
}

// Unlike a rejected main token, an unreachable main login does not stop the others from being
// asked.
TEST_F(GitHubRouterTest, ListsWhatAFurtherLoginSeesWhileTheMainOneIsOffline)
{
    // Listening and then closing yields a port number on which nothing answers any more, so the
    // connection is refused without leaving the machine.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    QUrl unreachable(u"http://127.0.0.1/"_qs);
    unreachable.setPort(closed.serverPort());
    closed.close();
    const GitHubRouter forge = router({login(std::nullopt, u"t-main"_qs, unreachable), login(u"bea"_qs, u"t-bea"_qs)});
    // Bea sees nothing yet, so there is no result to show and the main login's error is reported.
    // Once she sees one repository, the same router returns it and the error gives way.
    EXPECT_EQ(list(forge).error(), ClientError::of(ClientError::Kind::offline));
    add("bea", "private", bea);
    const auto listed = list(forge);
    ASSERT_TRUE(listed) << listed.error().message().toStdString();
    EXPECT_EQ(listed->size(), 1);
}

// A read has two phases: first each repository goes to its remembered login, or to the main one if
// none is remembered; then whatever is missing goes to the other login. What is found corrects the
// map.
TEST_F(GitHubRouterTest, FindsARepositoryThroughAnotherLoginAndAsksThatOneFirstNextTime)
{
    add("bea", "private", bea, 2);
    add("acme", "moved", mona);
    // This entry is out of date on purpose: only mona sees the repository, so the first ask,
    // through bea, comes back without it.
    reach.remember({{u"acme/moved"_qs, u"bea"_qs}});
    const RepoSlug onlyBea{u"bea"_qs, u"private"_qs};
    const RepoSlug moved{u"acme"_qs, u"moved"_qs};
    const RepoSlug nowhere{u"acme"_qs, u"nowhere"_qs};
    const GitHubRouter forge = both();

    // Phase one asks main for bea/private and acme/nowhere, and bea for acme/moved. Phase two
    // swaps what is missing: bea gets the first two, main gets acme/moved. The repository nobody
    // sees is simply left out of the facts, giving two entries and no error.
    const auto first = read(forge, {onlyBea, moved, nowhere});
    ASSERT_TRUE(first) << first.error().message().toStdString();
    EXPECT_EQ(first->facts.size(), 2);
    EXPECT_EQ(first->facts.value(onlyBea).pullRequests.nodes.size(), 2);
    EXPECT_TRUE(first->facts.contains(moved));
    EXPECT_TRUE(first->rateLimit);
    // Each login asked once for its own and once for the missing.
    EXPECT_EQ(asked("t-main"), 2);
    EXPECT_EQ(asked("t-bea"), 2);
    // Bea's find is added, and acme/moved loses its entry because the main login reaches it.
    EXPECT_EQ(stored(), (QJsonObject{{"bea/private", "bea"}}));

    // With the map corrected, the second read needs one request by bea and no second phase.
    const qsizetype mark = github.requests().size();
    ASSERT_TRUE(read(forge, {onlyBea}));
    EXPECT_EQ(asked("t-bea", mark), 1);
    EXPECT_EQ(asked("t-main", mark), 0);
}

// Phase one goes to bea's rejected token and fails; phase two still finds the repository through
// the main login. The failure must not hide that result, and the outdated entry is removed.
TEST_F(GitHubRouterTest, KeepsWhatPhaseTwoFindsWhenAFurtherLoginFailsFirst)
{
    add("acme", "shop", mona);
    reach.remember({{u"acme/shop"_qs, u"bea"_qs}});
    const GitHubRouter forge = router({login(std::nullopt, u"t-main"_qs), login(u"bea"_qs, u"t-gone"_qs)});
    const auto found = read(forge, {{u"acme"_qs, u"shop"_qs}});
    ASSERT_TRUE(found) << found.error().message().toStdString();
    EXPECT_EQ(found->facts.size(), 1);
    EXPECT_TRUE(stored().isEmpty());

    // Nothing found and every phase-two ask failing is an empty read, not an error.
    github.answerNext(Answer::json(200, R"({"data":{"rateLimit":null}})"));
    github.answerNext(Answer::json(502, "down"));
    const auto nothing =
        read(router({login(std::nullopt, u"t-main"_qs), login(u"bea"_qs, u"t-bea"_qs)}), {{u"acme"_qs, u"gone"_qs}});
    ASSERT_TRUE(nothing) << nothing.error().message().toStdString();
    EXPECT_TRUE(nothing->facts.isEmpty());
}

TEST_F(GitHubRouterTest, AsksNobodyForNoRepositories)
{
    const auto empty = read(both(), {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->facts.isEmpty());
    EXPECT_FALSE(empty->rateLimit);
    EXPECT_TRUE(github.requests().isEmpty());
    // Checks the key itself, because stored() would look the same if an empty map had been
    // written.
    EXPECT_FALSE(defaults.contains(DefaultsKeys::githubRepoLogins));
}

TEST_F(GitHubRouterTest, SendsARepositorysCallsToItsRememberedLoginWhileItIsSignedIn)
{
    // Carl is remembered but is not among the router's logins, which makes acme/old fall back to
    // the main login.
    reach.remember({{u"bea/private"_qs, u"bea"_qs}, {u"acme/old"_qs, u"carl"_qs}});
    const GitHubRouter forge = both();
    const auto reaching = [&](const RepoSlug& slug) {
        // A failed call becomes an empty optional here, so it cannot match either expected name.
        return forgeCall<std::optional<QString>>([&](auto c, auto done) { forge.loginReaching(slug, c, done); })
            .value_or(std::nullopt);
    };
    EXPECT_EQ(reaching({u"Bea"_qs, u"Private"_qs}), u"bea"_qs);
    // The main login has no name in the router's list, yet the answer is mona, the account its
    // token belongs to.
    EXPECT_EQ(reaching({u"acme"_qs, u"old"_qs}), u"mona"_qs);
    // Falling back leaves the entry alone, so it still points to carl should that login be present
    // again.
    EXPECT_EQ(reach.remembered({u"acme"_qs, u"old"_qs}), u"carl"_qs);

    github.answerOperation(u"Branches"_qs, R"({"data":{"repository":null}})");
    // Taken after the lookups above, so requests they may have made do not count against the
    // branches call.
    const qsizetype mark = github.requests().size();
    EXPECT_TRUE(forgeCall<QList<BranchSummary>>([&](auto c, auto done) {
        forge.branches({u"bea"_qs, u"private"_qs}, c, done);
    }));
    EXPECT_EQ(asked("t-bea", mark), 1);
    EXPECT_EQ(asked("t-main", mark), 0);
}

// Guards the forwarding of each listed operation: the right login, the arguments in their right
// places, and the answer handed back unchanged. Swapping two string arguments would still compile,
// so the rows look for the values in the requests sent.
TEST_F(GitHubRouterTest, RunsEachRepositoryOperationOnTheRememberedLoginWithItsArgumentsAndAnswer)
{
    add("bea", "private", bea);
    reach.remember({{u"bea/private"_qs, u"bea"_qs}});
    const RepoSlug slug{u"bea"_qs, u"private"_qs};
    const QString id = GitHubStandIn::repositoryID(slug.owner, slug.name);
    const QByteArray opened =
        R"({"data":{"createPullRequest":{"pullRequest":{"number":7,"id":"PR7","url":null,"headRefOid":"h7"}}}})";
    github.answerOperation(u"ClosedPullRequests"_qs, R"({"data":{"repository":null}})");
    github.answerOperation(u"createPullRequest"_qs, opened);
    github.answerOperation(
        u"mergePullRequest"_qs,
        R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,"mergeCommit":{"oid":"m9"}}}}})");
    github.answerOperation(u"Pipeline"_qs, R"({"data":{"checks":{"object":null},"deploys":{"object":null}}})");
    github.answerOperation(u"markPullRequestReadyForReview"_qs, R"({"data":{"markPullRequestReadyForReview":{}}})");
    github.answerOperation(u"updatePullRequest"_qs, R"({"data":{"updatePullRequest":{}}})");
    // What the canned reply above must turn into; its null url becomes the empty optional. Both
    // the plain and the draft call get this same reply, so only the draft flag in the request
    // tells them apart.
    const OpenedChange change{7, u"PR7"_qs, u"h7"_qs, std::nullopt};

    // The check takes the Forge interface, so the router is called as its users would call it.
    struct Case {
        const char* name;
        // Whether the operation answered as the login's own client does.
        std::function<bool(const Forge& forge)> answers;
        // What only this call's arguments put in its requests.
        QStringList sent;
    };
    const Case cases[] = {
        {"changed files",
         [&](const Forge& forge) {
             return forgeCall<QList<ChangedFile>>([&](auto c, auto done) { forge.changedFiles(slug, 7, c, done); }) ==
                    QList<ChangedFile>();
         },
         {u"/repos/bea/private/pulls/7/files"_qs}},
        {"branches",
         [&](const Forge& forge) {
             return forgeCall<QList<BranchSummary>>([&](auto c, auto done) { forge.branches(slug, c, done); })
                 .has_value();
         },
         {u"query Branches"_qs, u"repository(owner: \"bea\", name: \"private\")"_qs}},
        {"closed changes",
         [&](const Forge& forge) {
             // A null repository in the canned reply has to come out as an empty list, not as an
             // error. The limit 5 is looked for in the query.
             return forgeCall<QList<ClosedChange>>([&](auto c, auto done) { forge.closedChanges(slug, 5, c, done); }) ==
                    QList<ClosedChange>();
         },
         {u"name: \"private\""_qs, u"first: 5,"_qs}},
        // Only bea sees the repository, so the main login's token would be refused.
        {"create branch",
         [&](const Forge& forge) {
             return forgeCall<void>([&](auto c, auto done) {
                        forge.createBranch(slug, id, u"feature/y"_qs, u"abc"_qs, u"main"_qs, c, done);
                    })
                 .has_value();
         },
         {id, u"refs/heads/feature/y"_qs, u"oid: \"abc\""_qs}},
        {"open change",
         [&](const Forge& forge) {
             return forgeCall<OpenedChange>([&](auto c, auto done) {
                        forge.openChange(slug, id, u"feature/x"_qs, u"main"_qs, u"Fix"_qs, u"Why"_qs, c, done);
                    }) == change;
         },
         {id, u"headRefName: \"feature/x\""_qs, u"baseRefName: \"main\""_qs, u"title: \"Fix\""_qs, u"body: \"Why\""_qs,
          u"draft: false"_qs}},
        {"open draft change",
         [&](const Forge& forge) {
             return forgeCall<OpenedChange>([&](auto c, auto done) {
                        forge.openDraftChange(slug, id, u"feature/x"_qs, u"main"_qs, u"Fix"_qs, u"Why"_qs, c, done);
                    }) == change;
         },
         {id, u"headRefName: \"feature/x\""_qs, u"title: \"Fix\""_qs, u"draft: true"_qs}},
        {"merge",
         [&](const Forge& forge) {
             return forgeCall<QString>([&](auto c, auto done) {
                        forge.merge(slug, 7, u"PR7"_qs, u"h7"_qs, MergeMethod::squash, std::nullopt, c, done);
                    }) == u"m9"_qs;
         },
         {u"pullRequestId: \"PR7\""_qs, u"expectedHeadOid: \"h7\""_qs, u"mergeMethod: SQUASH"_qs}},
        {"pipeline",
         [&](const Forge& forge) {
             return forgeCall<CommitPipeline>([&](auto c, auto done) { forge.pipeline(slug, u"abc"_qs, c, done); })
                 .has_value();
         },
         {u"name: \"private\""_qs, u"object(oid: \"abc\")"_qs}},
        {"mark ready",
         [&](const Forge& forge) {
             return forgeCall<void>([&](auto c, auto done) { forge.markReady(slug, 7, u"PR7"_qs, u"Fix"_qs, c, done); })
                 .has_value();
         },
         {u"markPullRequestReadyForReview(input: { pullRequestId: \"PR7\""_qs}},
        {"update description",
         [&](const Forge& forge) {
             return forgeCall<void>([&](auto c, auto done) {
                        forge.updateDescription(slug, 7, u"PR7"_qs, u"New words"_qs, c, done);
                    })
                 .has_value();
         },
         {u"pullRequestId: \"PR7\", body: \"New words\""_qs}},
        {"retarget",
         [&](const Forge& forge) {
             return forgeCall<void>([&](auto c, auto done) { forge.retarget(slug, 7, u"PR7"_qs, u"dev"_qs, c, done); })
                 .has_value();
         },
         {u"pullRequestId: \"PR7\", baseRefName: \"dev\""_qs}},
    };
    const GitHubRouter router = both();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new mark for each row keeps one operation's requests from satisfying or failing the
        // next.
        const qsizetype mark = github.requests().size();
        EXPECT_TRUE(row.answers(router));
        // At least one, not exactly one, since an operation may take several requests.
        EXPECT_GE(asked("t-bea", mark), 1);
        EXPECT_EQ(asked("t-main", mark), 0);
        // Joins the target and the GraphQL query of each request, so one search covers REST calls,
        // whose arguments sit in the path, and GraphQL calls. A body that is not JSON adds an
        // empty string.
        QString sent;
        for (qsizetype i = mark; i < github.requests().size(); ++i)
            sent += QString::fromUtf8(github.requests()[i].target) +
                    QJsonDocument::fromJson(github.requests()[i].body).object().value("query").toString();
        for (const QString& text : row.sent)
            EXPECT_TRUE(sent.contains(text)) << text.toStdString() << " not in " << sent.toStdString();
    }
}

TEST_F(GitHubRouterTest, ForgetsEveryRepositoryOfALogin)
{
    // Two entries belong to bea, under owners spelled "a" and "A"; both must go while carl's
    // stays.
    reach.remember({{u"a/1"_qs, u"bea"_qs}, {u"a/2"_qs, u"carl"_qs}, {u"A/3"_qs, u"bea"_qs}});
    reach.forget(u"bea"_qs);
    EXPECT_EQ(stored(), (QJsonObject{{"a/2", "carl"}}));
}

} // namespace
