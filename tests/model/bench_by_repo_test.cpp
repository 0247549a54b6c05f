/*
 * Checks the lookup from a repository key such as "github:Acme/Widgets" to a project, built from a
 * list of projects. The helpers insert projects with or without a remote, and the tests pass them
 * on in a chosen order, since that order decides which project keeps a shared key.
 */
#include "bench_fixture.h"

#include "model/bench_by_repo.h"
#include "model/project.h"
#include "model/remote_source.h"

using namespace Qt::StringLiterals;

namespace {

class BenchByRepoTest : public testing::Test {
protected:
    std::unique_ptr<ModelContext> context = openBench();

    Project* project(const QString& name)
    {
        return context->insert(ModelObject::make<Project>(name, nullptr, Stage::building, QString(),
                                                          QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    }

    // Provider, owner and repo together form the key the project is found under; the provider
    // defaults to GitHub.
    Project* projectOn(const QString& name, const QString& owner, const QString& repo,
                       Provider provider = Provider::github)
    {
        Project* made = project(name);
        made->setRemote(context->insert(ModelObject::make<RemoteSource>(owner, repo, QString(), provider)));
        return made;
    }
};

TEST_F(BenchByRepoTest, KeysDifferingOnlyInCaseFindTheEarlierProject)
{
    Project* first = projectOn(u"First"_s, u"Acme"_s, u"Widgets"_s);
    Project* second = projectOn(u"Second"_s, u"acme"_s, u"widgets"_s);
    // Same owner and repo on another provider, so it has a key of its own and does not compete
    // with the first two.
    Project* other = projectOn(u"Other"_s, u"Acme"_s, u"Widgets"_s, Provider::gitlab);

    const BenchByRepo bench({first, second, other});
    EXPECT_EQ(bench.project(u"github:Acme/Widgets"_s), first);
    EXPECT_EQ(bench.project(u"github:acme/widgets"_s), first);
    EXPECT_EQ(bench.project(u"GITHUB:ACME/WIDGETS"_s), first);
    EXPECT_EQ(bench.project(u"gitlab:acme/Widgets"_s), other);
    EXPECT_EQ(bench.project(u"github:Acme/Widgets2"_s), nullptr);
    // Three projects but two keys: the second project's key matches the first one's when case is
    // ignored, and it adds no entry.
    EXPECT_EQ(bench.byKey.keys().size(), 2);

    // List order decides, not the order the projects were made in.
    EXPECT_EQ(BenchByRepo({second, first}).project(u"github:Acme/Widgets"_s), second);
}

TEST_F(BenchByRepoTest, ProjectsWithoutALiveRemoteOrDeletedAreNeverFound)
{
    Project* deleted = projectOn(u"Deleted"_s, u"a"_s, u"deleted"_s);
    Project* bare = project(u"Bare"_s);
    Project* remoteGone = projectOn(u"Gone"_s, u"a"_s, u"gone"_s);
    // Shares its key with the deleted project, which comes earlier in the list.
    Project* later = projectOn(u"Later"_s, u"a"_s, u"deleted"_s);
    context->remove(deleted);
    context->remove(remoteGone->remote());
    // A removed remote is still reachable from its project, so testing for null is not enough to
    // detect it; its deleted flag has to be looked at.
    ASSERT_TRUE(remoteGone->remote() && remoteGone->remote()->isDeleted());

    const BenchByRepo bench({deleted, bare, remoteGone, later});
    EXPECT_EQ(bench.project(u"github:a/gone"_s), nullptr);
    // The deleted project does not hold its key against a live one later in the list.
    EXPECT_EQ(bench.project(u"github:a/deleted"_s), later);
    // Of the four projects only the last has an entry: one is deleted, one has no remote and one
    // has a deleted remote.
    EXPECT_EQ(bench.byKey.size(), 1);
}

// A default-built lookup and one built from an empty list both answer with null, even for a null
// key.
TEST_F(BenchByRepoTest, EmptyBenchFindsNothing)
{
    EXPECT_EQ(BenchByRepo().project(u"github:a/b"_s), nullptr);
    EXPECT_EQ(BenchByRepo(QList<Project*>{}).project(QString()), nullptr);
}

} // namespace
