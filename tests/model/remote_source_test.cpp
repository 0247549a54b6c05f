/*
 * Checks a remote's stored attributes, the texts and addresses derived from them, its staleness
 * rule and its link to a project. Table-driven tests build a bare remote, set the attributes that
 * a case names and compare the derived value. Two further tests put remotes into a bench: one
 * saves, reopens the same file and compares what comes back, the other deletes a remote and looks
 * at the project it belonged to. A last-read time in year 1 stands for never read, and both the
 * staleness and the reload tests depend on it.
 */
#include "bench_fixture.h"

#include "model/project.h"
#include "model/remote_source.h"

#include "support/case_name.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The fixed moment that the staleness cases count from, so no result depends on the clock.
const QDateTime lastRead(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// Returns a remote that belongs to no context yet. The provider is github until a test calls
// setProviderRaw.
std::shared_ptr<RemoteSource> makeRemote(const QString& owner = u"acme"_s, const QString& repo = u"widgets"_s)
{
    return ModelObject::make<RemoteSource>(owner, repo, u"R_kgDO"_s, Provider::github);
}

TEST(RemoteSource, StartsNeverReadWithNoCachedFacts)
{
    const auto remote = ModelObject::make<RemoteSource>(u"acme"_s, u"widgets"_s, u"R_1"_s, Provider::gitlab);

    EXPECT_EQ(remote->owner(), u"acme"_s);
    EXPECT_EQ(remote->repo(), u"widgets"_s);
    EXPECT_EQ(remote->nodeID(), u"R_1"_s);
    EXPECT_EQ(remote->providerRaw(), u"gitlab"_s);
    // The start of year 1 marks a remote that was never read, where cachedPushedAt below uses an
    // absent value instead.
    EXPECT_EQ(remote->lastSyncedAt(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(remote->lastSyncFailed());
    EXPECT_EQ(remote->cachedPushedAt(), std::nullopt);
    EXPECT_EQ(remote->cachedOpenIssueCount(), 0);
    EXPECT_TRUE(remote->cachedDefaultBranch().isEmpty());
    EXPECT_TRUE(remote->cachedDefaultBranchOid().isEmpty());
    EXPECT_EQ(remote->cachedDefaultBranchChecksRaw(), std::nullopt);
    EXPECT_TRUE(remote->importedIssueIDs().isEmpty());
    EXPECT_TRUE(remote->reviewChecklist().isEmpty());
    EXPECT_EQ(remote->project(), nullptr);
    EXPECT_EQ(remote->modelContext(), nullptr);
}

TEST(RemoteSource, NeverReadIsNeverStaleEvenAfterAFailedRead)
{
    const auto remote = makeRemote();
    // Five years on, far more than an hour has passed, yet the answer must be no: the never-read
    // mark is not to be taken as a very old read. The last value asks at the mark itself, where no
    // time has passed.
    for (const QDateTime& now : {lastRead, lastRead.addYears(5), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)})
        EXPECT_FALSE(remote->isStale(now)) << qPrintable(now.toString(Qt::ISODate));
    // A failure makes a remote stale only if it has been read before, so the never-read check wins
    // over the failure flag.
    remote->setLastSyncFailed(true);
    EXPECT_FALSE(remote->isStale(lastRead.addYears(5)));
}

struct StalenessCase {
    std::string name;
    // Time from the last read to the moment asked about; negative when that moment lies before the
    // read.
    qint64 msecsSinceRead;
    bool failed;
    bool stale;
};

class RemoteStaleness : public testing::TestWithParam<StalenessCase> {};

TEST_P(RemoteStaleness, FollowsTheHourAndTheLastFailure)
{
    const StalenessCase& c = GetParam();
    const auto remote = makeRemote();
    // Without a real read time the remote would count as never read, and no case could be stale.
    remote->setLastSyncedAt(lastRead);
    remote->setLastSyncFailed(c.failed);
    EXPECT_EQ(remote->isStale(lastRead.addMSecs(c.msecsSinceRead)), c.stale);
}

// The limit is strict: 3600000 ms after the read is still fresh and 3600001 ms is stale. After a
// failure the remote is stale at 60000 ms and even at minus 60000 ms, where an unfailed one is
// fresh.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteStaleness,
                         testing::Values(StalenessCase{"justRead", 0, false, false},
                                         StalenessCase{"exactlyAnHour", 3600'000, false, false},
                                         StalenessCase{"anHourAndAMillisecond", 3600'001, false, true},
                                         StalenessCase{"anHourAndASecond", 3601'000, false, true},
                                         StalenessCase{"aMinuteAfterAFailure", 60'000, true, true},
                                         StalenessCase{"nowBeforeTheRead", -60'000, false, false},
                                         StalenessCase{"failedAndNowBeforeTheRead", -60'000, true, true}),
                         CaseName());

struct NameCase {
    std::string name;
    QString providerRaw;
    QString owner;
    QString repo;
    QString fullName;
    QString key;
};

class RemoteNames : public testing::TestWithParam<NameCase> {};

TEST_P(RemoteNames, JoinTheStoredTextsAsTheyAre)
{
    const NameCase& c = GetParam();
    const auto remote = makeRemote(c.owner, c.repo);
    remote->setProviderRaw(c.providerRaw);
    EXPECT_EQ(remote->fullName(), c.fullName);
    EXPECT_EQ(remote->key(), c.key);
}

// Letter case is kept, an empty owner leaves the leading slash, and an unknown provider goes into
// the key as written. For gitlab, Acme and Widgets the name is Acme/Widgets and the key
// gitlab:Acme/Widgets.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteNames,
    testing::Values(
        NameCase{"github", u"github"_s, u"acme"_s, u"widgets"_s, u"acme/widgets"_s, u"github:acme/widgets"_s},
        NameCase{"keepsLetterCase", u"gitlab"_s, u"Acme"_s, u"Widgets"_s, u"Acme/Widgets"_s, u"gitlab:Acme/Widgets"_s},
        NameCase{"emptyOwner", u"github"_s, QString(), u"widgets"_s, u"/widgets"_s, u"github:/widgets"_s},
        NameCase{"unknownProviderKeptInTheKey", u"GitLab"_s, u"a"_s, u"b"_s, u"a/b"_s, u"GitLab:a/b"_s}),
    CaseName());

struct AddressCase {
    std::string name;
    QString providerRaw;
    QString owner;
    qint64 number;
    std::optional<QString> webURL;
    std::optional<QString> changeURL;
};

class RemoteAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(RemoteAddresses, PointAtTheForgeOfExactlyGitLabOrElseGitHub)
{
    const AddressCase& c = GetParam();
    const auto remote = makeRemote(c.owner);
    remote->setProviderRaw(c.providerRaw);
    // Turns an address into its encoded text, so it can be compared with the table, and keeps an
    // absent one absent.
    auto text = [](const std::optional<QUrl>& url) {
        return url ? std::optional(url->toString(QUrl::FullyEncoded)) : std::nullopt;
    };
    EXPECT_EQ(text(remote->webURL()), c.webURL);
    EXPECT_EQ(text(remote->changeURL(c.number)), c.changeURL);
}

// Only the exact text gitlab leads to the GitLab host and its merge_requests path. GitLab in
// capitals, bitbucket and an unset provider fall back to GitHub and its pull path. An owner with a
// space in it forms no address, so both results are absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteAddresses,
    testing::Values(AddressCase{"github", u"github"_s, u"acme"_s, 42, u"https://github.com/acme/widgets"_s,
                                u"https://github.com/acme/widgets/pull/42"_s},
                    AddressCase{"gitlab", u"gitlab"_s, u"acme"_s, 7, u"https://gitlab.com/acme/widgets"_s,
                                u"https://gitlab.com/acme/widgets/-/merge_requests/7"_s},
                    AddressCase{"gitlabInCapitalsIsGitHub", u"GitLab"_s, u"acme"_s, 7,
                                u"https://github.com/acme/widgets"_s, u"https://github.com/acme/widgets/pull/7"_s},
                    AddressCase{"emptyProviderIsGitHub", QString(), u"acme"_s, 1, u"https://github.com/acme/widgets"_s,
                                u"https://github.com/acme/widgets/pull/1"_s},
                    AddressCase{"otherProviderIsGitHub", u"bitbucket"_s, u"acme"_s, 3,
                                u"https://github.com/acme/widgets"_s, u"https://github.com/acme/widgets/pull/3"_s},
                    AddressCase{"ownerThatFormsNoAddress", u"github"_s, u"ac me"_s, 3, std::nullopt, std::nullopt}),
    CaseName());

TEST(RemoteSource, KeepsEveryAttributeAcrossASaveAndReload)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    const QDateTime pushed(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC);
    {
        auto context = openBench(path);
        auto* project = context->insert(ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::building, QString(),
                                                                   lastRead, std::nullopt, QString()));
        // This remote is saved without a project, read time or cached facts, so the reload shows
        // that absent values come back absent and not as some default.
        auto* neverRead = context->insert(makeRemote(u"never"_s));
        neverRead->setProviderRaw(u"gitlab"_s);
        auto* read = context->insert(makeRemote());
        read->setProject(project);
        read->setLastSyncedAt(lastRead);
        read->setLastSyncFailed(true);
        read->setCachedPushedAt(pushed);
        read->setCachedOpenIssueCount(4);
        read->setCachedDefaultBranch(u"main"_s);
        read->setCachedDefaultBranchOid(u"abc123"_s);
        read->setCachedDefaultBranchChecksRaw(u"passed"_s);
        read->setImportedIssueIDs({u"I_1"_s, u"I_2"_s});
        read->setReviewChecklist({u"Tests pass"_s});
        ASSERT_TRUE(context->save());
    }
    auto context = openBench(path);
    const QList<RemoteSource*> remotes = context->fetch<RemoteSource>().value();
    ASSERT_EQ(remotes.size(), 2);
    // The fetch names no order, so the two are told apart by owner and not by position.
    const RemoteSource* neverRead = remotes[0]->owner() == u"never"_s ? remotes[0] : remotes[1];
    const RemoteSource* read = remotes[0] == neverRead ? remotes[1] : remotes[0];

    EXPECT_EQ(neverRead->lastSyncedAt(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    // The never-read mark must survive storage exactly, or the remote would turn stale after a
    // reload.
    EXPECT_FALSE(neverRead->isStale(lastRead));
    EXPECT_EQ(neverRead->key(), u"gitlab:never/widgets"_s);
    EXPECT_EQ(neverRead->cachedPushedAt(), std::nullopt);
    EXPECT_EQ(neverRead->cachedDefaultBranchChecksRaw(), std::nullopt);
    EXPECT_EQ(neverRead->project(), nullptr);

    ASSERT_NE(read->project(), nullptr);
    EXPECT_EQ(read->project()->name(), u"Kiln"_s);
    // Reaching the remote back through its project must give this same object, not a second copy
    // of it.
    EXPECT_EQ(read->project()->remote(), read);
    EXPECT_EQ(read->lastSyncedAt(), lastRead);
    EXPECT_TRUE(read->lastSyncFailed());
    EXPECT_EQ(read->cachedPushedAt(), pushed);
    EXPECT_EQ(read->cachedOpenIssueCount(), 4);
    EXPECT_EQ(read->cachedDefaultBranch(), u"main"_s);
    EXPECT_EQ(read->cachedDefaultBranchOid(), u"abc123"_s);
    EXPECT_EQ(read->cachedDefaultBranchChecksRaw(), u"passed"_s);
    EXPECT_EQ(read->importedIssueIDs(), QStringList({u"I_1"_s, u"I_2"_s}));
    EXPECT_EQ(read->reviewChecklist(), QStringList({u"Tests pass"_s}));
}

TEST(RemoteSource, DeletingTheRemoteLeavesItsProjectWithoutOne)
{
    auto context = openBench();
    auto* project = context->insert(
        ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::building, QString(), lastRead, std::nullopt, QString()));
    auto* remote = context->insert(makeRemote());
    remote->setProject(project);
    ASSERT_TRUE(context->save());

    // The removal is saved before the project is looked at. Its remote must then be null while the
    // project itself stays, as the counts of 0 and 1 confirm.
    context->remove(remote);
    ASSERT_TRUE(context->save());

    EXPECT_EQ(project->remote(), nullptr);
    EXPECT_FALSE(project->isDeleted());
    EXPECT_EQ(context->count<RemoteSource>().value(), 0);
    EXPECT_EQ(context->count<Project>().value(), 1);
}

} // namespace
