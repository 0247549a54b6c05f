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

    SyncService service()
    {
        return SyncService([this](Provider provider) -> std::shared_ptr<const Forge> {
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

    std::expected<SyncService::Outcome, ClientError> sync(const QList<Project*>& projects)
    {
        std::optional<std::expected<SyncService::Outcome, ClientError>> result;
        QObject receiver;
        service().sync(projects, *bench, now, &receiver, [&](auto outcome) { result = std::move(outcome); });
        waitUntil([&] { return result.has_value(); });
        if (!result)
            return std::unexpected(ClientError::undecodable(u"no answer came"_s));
        return std::move(*result);
    }

    GitHubStandIn github;
    QString githubToken = u"t-gh"_s;
    GitHubClient githubClient{transport, [this] { return std::optional(githubToken); }, github.baseAddress()};
    QHash<Provider, int> reads;
    std::unique_ptr<ModelContext> bench = syncBench();
    const QDateTime now = QDateTime::currentDateTimeUtc();
};

} // namespace

TEST_F(SyncForges, WritesFactsOfEveryFoundRepositoryAndNamesTheMissingOnes)
{
    Project* site = syncProject(*bench, u"acme"_s, u"site"_s);
    Project* gone = syncProject(*bench, u"acme"_s, u"gone"_s, u"elsewhere"_s);
    Project* webApp = syncProject(*bench, u"acme"_s, u"web-app"_s, u"gitlab"_s);
    Project* unlinked = syncProject(*bench, QString());
    Project* threeParts = syncProject(*bench, u"acme/x"_s, u"site"_s);

    const auto outcome = sync({site, gone, webApp, unlinked, threeParts});
    ASSERT_TRUE(outcome) << qPrintable(outcome.error().message());
    EXPECT_EQ(reads.value(Provider::github), 1);
    EXPECT_EQ(reads.value(Provider::gitlab), 1);
    EXPECT_EQ(outcome->repositoriesRead, 2);
    EXPECT_EQ(outcome->repositoriesMissing, QStringList{u"acme/gone"_s});
    EXPECT_TRUE(outcome->refused.isEmpty());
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
    token = u"revoked"_s;

    const auto outcome = sync({site, webApp});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, ClientError::Kind::unauthorized);
    EXPECT_TRUE(site->remote()->lastSyncFailed());
    EXPECT_TRUE(webApp->remote()->lastSyncFailed());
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

    const auto again = sync({site, docs});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->tipsMoved.isEmpty());
}

// Whether a move is fresh is read from the head commit, or from the first
// commit of the history when the head is not in it.
TEST(SyncTip, MoveIsReportedOnlyForAHeadOfTheLastHalfHour)
{
    struct Case {
        const char* name;
        QString historyOid;
        qint64 minutesAgo;
        std::optional<QString> headline;
    };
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
        const auto move = SyncService({}).applyFacts(facts, *project, *context, now);
        EXPECT_EQ(move.has_value(), c.headline.has_value());
        if (move) {
            EXPECT_EQ(move->headline, c.headline);
        }
        EXPECT_EQ(project->remote()->cachedDefaultBranchOid(), u"new"_s);
        EXPECT_EQ(project->remote()->cachedDefaultBranchChecksRaw(), std::nullopt);
    }
}
