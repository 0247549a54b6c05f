#include "forge/forge_app.h"
#include "forge/github_client.h"
#include "forge/repository_facts.h"
#include "forge/sync_service.h"
#include "gitlab_fixture.h"
#include "model/pull_request_cache.h"
#include "support/github_stand_in.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both forges' clients against their stand-ins; "octo" reaches acme/site and
// acme/docs on GitHub and acme/web-app on GitLab.
class SyncForges : public GitLabFixture {
protected:
    SyncForges()
    {
        github.addLogin(u"t-gh"_s, u"octo"_s);
        for (const QString& name : {u"site"_s, u"docs"_s})
            github.addRepository({u"acme"_s, name, {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, 2});
        addProject(11, slug);
    }

    // Builds a fresh service on each call, so nothing carries over between two syncs of a test but
    // the store. The function it is given captures the fixture, so a service must not be used
    // after the test ends.
    SyncService service()
    {
        return SyncService([this](Provider provider) -> std::shared_ptr<const Forge> {
            // Counts how often a client is asked for, not how many requests it sends. The key
            // appears with the first ask, so an empty hash means that no forge was wanted at all.
            ++reads[provider];
            // The clients live as long as the test; the pointers own nothing.
            switch (provider) {
            case Provider::github:
                return {std::shared_ptr<void>(), &githubClient};
            case Provider::gitlab:
                return {std::shared_ptr<void>(), &client};
            }
            return nullptr;
        });
    }

    // Starts a sync and blocks until its callback has filled `result`. The service is a temporary
    // that is destroyed before the wait begins, so a sync has to finish without the object that
    // started it.
    std::expected<SyncService::Outcome, ClientError> sync(const QList<Project*>& projects)
    {
        std::optional<std::expected<SyncService::Outcome, ClientError>> result;
        QObject receiver;
        service().sync(projects, *bench, now, &receiver, [&](auto outcome) { result = std::move(outcome); });
        waitUntil([&] { return result.has_value(); });
        // A wait that ends without an answer becomes an ordinary error, so the caller's assertion
        // reports it instead of an empty optional being read.
        if (!result)
            return std::unexpected(ClientError::undecodable(u"no answer came"_s));
        return std::move(*result);
    }

    GitHubStandIn github;
    // Read at each lookup rather than copied into the client, so a test can put in another token
    // after the fixture is built and the next call uses it.
    QString githubToken = u"t-gh"_s;
    GitHubClient githubClient{transport,
                              [this](const QObject*, const TokenStore::LookupDone& done) { done(githubToken); },
                              github.baseAddress()};
    QHash<Provider, int> reads;
    std::unique_ptr<ModelContext> bench = syncBench();
    // Fixed once per test and passed to the sync as its clock, which lets a test compare the saved
    // time for equality.
    const QDateTime now = QDateTime::currentDateTimeUtc();
};

} // namespace

TEST_F(SyncForges, WritesFactsOfEveryFoundRepositoryAndNamesTheMissingOnes)
{
    Project* site = syncProject(*bench, u"acme"_s, u"site"_s);
    // The provider's raw name is one that is not known, yet the project is still asked for: it
    // ends up among the missing repositories instead of being skipped.
    Project* gone = syncProject(*bench, u"acme"_s, u"gone"_s, u"elsewhere"_s);
    Project* webApp = syncProject(*bench, u"acme"_s, u"web-app"_s, u"gitlab"_s);
    // An empty owner makes the fixture create the project without any remote. The next project
    // does have one, but its owner contains a slash, so owner and repo give three parts.
    Project* unlinked = syncProject(*bench, QString());
    Project* threeParts = syncProject(*bench, u"acme/x"_s, u"site"_s);

    const auto outcome = sync({site, gone, webApp, unlinked, threeParts});
    ASSERT_TRUE(outcome) << qPrintable(outcome.error().message());
    // One client per provider serves the whole sync, however many projects are linked to that
    // provider.
    EXPECT_EQ(reads.value(Provider::github), 1);
    EXPECT_EQ(reads.value(Provider::gitlab), 1);
    // Counts acme/site and acme/web-app. The missing repository is listed apart, and the last two
    // projects show up in neither place.
    EXPECT_EQ(outcome->repositoriesRead, 2);
    EXPECT_EQ(outcome->repositoriesMissing, QStringList{u"acme/gone"_s});
    EXPECT_TRUE(outcome->refused.isEmpty());
    // No project had a cached head before this sync, so there is nothing a branch could have moved
    // from.
    EXPECT_TRUE(outcome->tipsMoved.isEmpty());
    EXPECT_TRUE(outcome->rateLimit.has_value());

    const RemoteSource& remote = *site->remote();
    EXPECT_EQ(remote.nodeID(), GitHubStandIn::repositoryID(u"acme"_s, u"site"_s));
    EXPECT_FALSE(remote.lastSyncFailed());
    EXPECT_EQ(remote.lastSyncedAt(), now);
    EXPECT_EQ(remote.cachedDefaultBranch(), u"main"_s);
    EXPECT_EQ(remote.cachedDefaultBranchOid(), QString(40, u'1'));
    EXPECT_EQ(remote.cachedDefaultBranchChecksRaw(), u"passed"_s);
    EXPECT_EQ(site->pullRequests().size(), 2);
    // A repository that the forge does not know marks its remote as failed, though the sync as a
    // whole succeeds.
    EXPECT_TRUE(gone->remote()->lastSyncFailed());
    EXPECT_FALSE(webApp->remote()->lastSyncFailed());
    EXPECT_FALSE(webApp->remote()->nodeID().isEmpty());
    // A link that names no two-part repository is left without a trace.
    EXPECT_TRUE(threeParts->remote()->nodeID().isEmpty());
    EXPECT_FALSE(threeParts->remote()->lastSyncFailed());
    // Everything written is saved in the one save at the end.
    EXPECT_FALSE(bench->hasChanges());
}

TEST_F(SyncForges, RefusedTokenListsItsProviderAndTheOtherForgeStillCounts)
{
    Project* site = syncProject(*bench, u"acme"_s, u"site"_s);
    Project* webApp = syncProject(*bench, u"acme"_s, u"web-app"_s, u"gitlab"_s);
    githubToken = u"revoked"_s;

    const auto outcome = sync({site, webApp});
    // One forge that answers is enough for the sync to count as a success; the refused one is
    // reported inside the outcome.
    ASSERT_TRUE(outcome) << qPrintable(outcome.error().message());
    EXPECT_EQ(outcome->refused, QList<Provider>{Provider::github});
    EXPECT_EQ(outcome->repositoriesRead, 1);
    EXPECT_TRUE(site->remote()->lastSyncFailed());
    EXPECT_FALSE(webApp->remote()->lastSyncFailed());
}

TEST_F(SyncForges, EveryReadFailingSavesTheMarksThenFailsWithTheFirstError)
{
    Project* site = syncProject(*bench, u"acme"_s, u"site"_s);
    Project* webApp = syncProject(*bench, u"acme"_s, u"web-app"_s, u"gitlab"_s);
    githubToken = u"revoked"_s;
    // `token` is the GitLab side's counterpart of `githubToken`; with both replaced, neither forge
    // gives a usable answer.
    token = u"revoked"_s;

    const auto outcome = sync({site, webApp});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, ClientError::Kind::unauthorized);
    EXPECT_TRUE(site->remote()->lastSyncFailed());
    EXPECT_TRUE(webApp->remote()->lastSyncFailed());
    // The failure marks must reach the store even though the caller gets an error, so the save
    // cannot depend on a successful outcome.
    EXPECT_FALSE(bench->hasChanges());
}

TEST_F(SyncForges, ReportsADefaultBranchThatMovedSinceTheLastSync)
{
    Project* site = syncProject(*bench, u"acme"_s, u"site"_s);
    Project* docs = syncProject(*bench, u"acme"_s, u"docs"_s);
    site->remote()->setCachedDefaultBranchOid(u"old"_s);

    // docs is read for the first time: no earlier head, no move.
    const auto first = sync({site, docs});
    ASSERT_TRUE(first);
    // The stand-in's history is empty, so nothing dates the head: it counts.
    const SyncService::TipMove expected{
        site->id(), RepoSlug{u"acme"_s, u"site"_s}, Provider::github, u"main"_s, QString(40, u'1'), std::nullopt};
    EXPECT_EQ(first->tipsMoved, QList<SyncService::TipMove>{expected});

    // The first sync stored the heads it read, so the same heads now compare equal and site's move
    // is not reported twice.
    const auto again = sync({site, docs});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->tipsMoved.isEmpty());
}

// Whether a move is fresh is read from the head commit, or from the first
// commit of the history when the head is not in it.
TEST(SyncTip, MoveIsReportedOnlyForAHeadOfTheLastHalfHour)
{
    // The head is "new" in all cases; `historyOid` is the one commit in the history, and an empty
    // `headline` means that no move is expected.
    struct Case {
        const char* name;
        QString historyOid;
        qint64 minutesAgo;
        std::optional<QString> headline;
    };
    // With the clock at 12:00, a commit ten minutes old dates from 11:50 and is reported, while
    // one of 11:29 is past the half hour. In the last case the history holds "other" instead of
    // the head, so that commit supplies both the date and the headline.
    const Case cases[] = {
        {"TenMinutes", u"new"_s, 10, u"Fix"_s},
        {"ThirtyOneMinutes", u"new"_s, 31, std::nullopt},
        {"HeadNotInHistory", u"other"_s, 10, u"Fix"_s},
    };
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = syncBench();
        Project* project = syncProject(*context);
        project->remote()->setCachedDefaultBranchOid(u"old"_s);
        RepositoryFacts facts;
        facts.id = u"R_1"_s;
        facts.defaultBranchRef = RepositoryFacts::BranchRef{
            u"main"_s, RepositoryFacts::Target{
                           QList<RepositoryFacts::Commit>{{c.historyOid, u"Fix"_s, now.addSecs(-60 * c.minutesAgo)}},
                           u"new"_s, std::nullopt}};
        // The service gets no way to obtain a client here, since applying facts works on what has
        // already been read.
        const auto move = SyncService({}).applyFacts(facts, *project, *context, now);
        EXPECT_EQ(move.has_value(), c.headline.has_value());
        if (move) {
            EXPECT_EQ(move->headline, c.headline);
        }
        // The new head is stored even when the move is too old to report; otherwise the next sync
        // would compare with "old" again.
        EXPECT_EQ(project->remote()->cachedDefaultBranchOid(), u"new"_s);
        EXPECT_EQ(project->remote()->cachedDefaultBranchChecksRaw(), std::nullopt);
    }
}

namespace {

// A task's branch made on either forge, each case in a repository acme/<repo>
// of its own whose branches the forge lists in the order given.
class TaskBranchOnForges : public SyncForges, public testing::WithParamInterface<Provider> {
protected:
    struct Branch {
        QString name;
        QString oid;
        bool isDefault = false;
    };

    // Sets up the repository at the forge under test and a project whose node ID is already filled
    // in, as if a sync had found it. GitHub's ID comes from owner and name, GitLab's is the
    // project number as text.
    Project* linkedTo(const QString& repo, const QList<Branch>& branches)
    {
        if (GetParam() == Provider::github) {
            GitHubStandIn::Repository repository{u"acme"_s, repo, {u"octo"_s}};
            // Leaves the default empty unless a branch in the list is marked, which the unmarked
            // and empty cases depend on.
            repository.defaultBranch.clear();
            for (const Branch& branch : branches) {
                repository.branches.append({branch.name, branch.oid});
                if (branch.isDefault)
                    repository.defaultBranch = branch.name;
            }
            github.addRepository(repository);
            Project* project = syncProject(*bench, u"acme"_s, repo);
            project->remote()->setNodeID(GitHubStandIn::repositoryID(u"acme"_s, repo));
            return project;
        }
        GitLabStandIn::Project& repository = addProject(++m_nextID, RepoSlug{u"acme"_s, repo});
        for (const Branch& branch : branches)
            repository.branches.append(GitLabStandIn::branch(branch.name, branch.isDefault,
                                                             GitLabStandIn::commit(branch.oid, u"Work"_s, QString())));
        Project* project = syncProject(*bench, u"acme"_s, repo, u"gitlab"_s);
        project->remote()->setNodeID(QString::number(m_nextID));
        return project;
    }

    // The forge's branches of acme/<repo>: each name with its head.
    QList<std::pair<QString, QString>> branchesOf(const QString& repo)
    {
        QList<std::pair<QString, QString>> heads;
        if (GetParam() == Provider::github) {
            for (const auto& branch : github.branches(u"acme"_s, repo))
                heads.append({branch.name, branch.oid});
            return heads;
        }
        for (const QJsonValue& branch : gitlab.project(u"acme/"_s + repo).branches)
            heads.append({branch[u"name"_s].toString(), branch[u"commit"_s][u"id"_s].toString()});
        return heads;
    }

    std::optional<QString> headOf(const QString& repo, const QString& name)
    {
        for (const auto& [branch, head] : branchesOf(repo))
            if (branch == name)
                return head;
        return std::nullopt;
    }

    Forge::Result<void> makeBranch(const QString& name, const Project& project)
    {
        return forgeCall<void>(
            [&](const QObject* c, Forge::Done<void> done) { service().makeTaskBranch(name, project, c, done); });
    }

    qsizetype requestsSent() const { return github.requests().size() + gitlab.requests().size(); }

private:
    // Starts well above 11, the number the base fixture's project already has.
    qint64 m_nextID = 100;
};

} // namespace

// The branch starts at the head of the marked default, else of the first
// branch listed; an empty repository and a name already taken are refused
// with the service's own sentence after the list alone, creating nothing.
TEST_P(TaskBranchOnForges, StartsAtTheDefaultHeadOrRefusesWithASentenceOfItsOwn)
{
    struct Case {
        const char* repo;
        QList<Branch> branches;
        // The new branch's head, or the refusal.
        std::expected<QString, QString> outcome;
    };
    // In "marked" the new branch starts at m1 although dev is listed first. In "unmarked" it
    // starts at d1: the name main carries no weight without the mark.
    const Case cases[] = {
        {"marked", {{u"dev"_s, u"d1"_s}, {u"main"_s, u"m1"_s, true}}, u"m1"_s},
        {"unmarked", {{u"dev"_s, u"d1"_s}, {u"main"_s, u"m1"_s}}, u"d1"_s},
        {"empty", {}, std::unexpected(u"This repo has no branches yet."_s)},
        {"taken",
         {{u"main"_s, u"m1"_s, true}, {u"fix-login"_s, u"f1"_s}},
         std::unexpected(u"A branch called fix-login already exists."_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repo);
        const QString repo = QString::fromLatin1(c.repo);
        const Project* project = linkedTo(repo, c.branches);
        const auto before = branchesOf(repo);
        // Taken after the setup, so the difference below counts what making the branch sent.
        const qsizetype sent = requestsSent();
        const auto made = makeBranch(u"fix-login"_s, *project);
        if (c.outcome) {
            ASSERT_TRUE(made) << qPrintable(made.error().message());
            EXPECT_EQ(headOf(repo, u"fix-login"_s), *c.outcome);
            EXPECT_EQ(branchesOf(repo).size(), before.size() + 1);
            continue;
        }
        ASSERT_FALSE(made);
        // Status 0 sets the service's own refusal apart from one that came with an HTTP answer,
        // such as the 400 in the next test. The provider is attached all the same.
        EXPECT_EQ(made.error(), ClientError::http(0, c.outcome.error()).from(GetParam()));
        EXPECT_EQ(made.error().message(), c.outcome.error());
        EXPECT_EQ(branchesOf(repo), before);
        // The one request is the read of the branch list; the refusal comes before anything is
        // asked to be created.
        EXPECT_EQ(requestsSent(), sent + 1);
    }
}

TEST_P(TaskBranchOnForges, PassesTheForgesOwnFailuresOnUnchanged)
{
    const Project* project = linkedTo(u"shop"_s, {{u"main"_s, u"m1"_s, true}});
    ASSERT_TRUE(makeBranch(u"feature/a"_s, *project));
    // A list read before that branch was made: the forge itself refuses it.
    if (GetParam() == Provider::github)
        github.answerOperation(u"Branches"_s, R"({"data":{"repository":{"defaultBranchRef":{"name":"main"},)"
                                              R"("refs":{"nodes":[{"name":"main","target":{"oid":"m1"}}]}}}})");
    else
        gitlab.answerPath("/projects/acme%2Fshop/repository/branches",
                          LoopbackHttpServer::Answer::json(
                              200, R"([{"name":"main","default":true,"commit":{"id":"m1","title":"Work"}}])"));
    // The planted list names main alone, so the service's own check for a taken name passes and
    // the refusal has to come from the create request.
    const auto again = makeBranch(u"feature/a"_s, *project);
    ASSERT_FALSE(again);
    if (GetParam() == Provider::github) {
        EXPECT_EQ(again.error().kind, ClientError::Kind::graphQL);
        EXPECT_EQ(again.error().message(), u"A ref named \"refs/heads/feature/a\" already exists in the repository."_s);
    } else {
        EXPECT_EQ(again.error(), ClientError::http(400, u"Branch already exists"_s).from(Provider::gitlab));
    }

    // Both tokens are replaced, so the same lines serve whichever forge the test runs for.
    githubToken = u"revoked"_s;
    token = u"revoked"_s;
    const auto refused = makeBranch(u"feature/b"_s, *project);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ClientError::Kind::unauthorized);
    EXPECT_EQ(headOf(u"shop"_s, u"feature/b"_s), std::nullopt);
}

TEST_P(TaskBranchOnForges, AProjectWithoutARepositoryAsksNoForge)
{
    const Project* unlinked = syncProject(*bench, QString());
    const Project* threeParts =
        syncProject(*bench, u"acme/x"_s, u"site"_s, GetParam() == Provider::github ? u"github"_s : u"gitlab"_s);
    for (const Project* project : {unlinked, threeParts}) {
        const auto made = makeBranch(u"feature/a"_s, *project);
        ASSERT_FALSE(made);
        // No provider is attached to this error, because the project is turned down before a forge
        // is chosen.
        EXPECT_EQ(made.error(), ClientError::http(0, u"No repo attached to this project"_s));
    }
    EXPECT_EQ(requestsSent(), 0);
    EXPECT_TRUE(reads.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Forges, TaskBranchOnForges, testing::Values(Provider::github, Provider::gitlab),
                         [](const testing::TestParamInfo<Provider>& info) {
                             // Becomes the last part of the test's name, in place of the running
                             // number googletest would use.
                             return info.param == Provider::github ? "GitHub" : "GitLab";
                         });
