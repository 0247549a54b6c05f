#include "project_screen_fixture.h"

#include "account/project_placement.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"

namespace {

class ProjectPlacementTest : public ProjectScreenTest {
protected:
    RemoteSource* link(Project* project, const char* owner, const char* name, Provider provider = Provider::github)
    {
        auto* remote = context->insert(ModelObject::make<RemoteSource>(
            QString::fromLatin1(owner), QString::fromLatin1(name), QStringLiteral("R_old"), provider));
        project->setRemote(remote);
        return remote;
    }
    PullRequestCache* cachedRequest(Project* project)
    {
        auto* request = context->insert(ModelObject::make<PullRequestCache>());
        request->setNodeID(QStringLiteral("PR_1"));
        request->setProject(project);
        return request;
    }
};

TEST_F(ProjectPlacementTest, PlacingSwapsTheLinkAndDropsTheCachedRequests)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    link(project, "acme", "old-site");
    cachedRequest(project);
    ASSERT_TRUE(context->save());
    const qint64 token = wide.packagesToken();

    ASSERT_TRUE(ProjectPlacement::place(*project, QStringLiteral("acme"), QStringLiteral("harbor"),
                                        QStringLiteral("42"), Provider::gitlab, *context, wide));
    RemoteSource* remote = project->remote();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->key(), QStringLiteral("gitlab:acme/harbor"));
    EXPECT_EQ(remote->nodeID(), QStringLiteral("42"));
    EXPECT_EQ(remote->project(), project);
    EXPECT_TRUE(project->livePullRequests().isEmpty());
    EXPECT_EQ(context->fetch<RemoteSource>().value().size(), 1);
    EXPECT_EQ(context->fetch<PullRequestCache>().value().size(), 0);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(wide.packagesToken(), token + 1);
}

TEST_F(ProjectPlacementTest, ARepositoryAnotherLiveProjectHasIsRefusedBeforeAnyWrite)
{
    struct Case {
        const char* name;
        const char* otherOwner;
        Provider otherProvider;
        bool otherDeleted;
        bool refused;
    };
    const Case cases[] = {
        {"same key in other letter case", "ACME", Provider::github, false, true},
        {"same owner and name on the other forge", "acme", Provider::gitlab, false, false},
        {"a deleted project's", "acme", Provider::github, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Project* project = makeProject(QStringLiteral("Harbor"));
        RemoteSource* own = link(project, "acme", "old-site");
        cachedRequest(project);
        Project* other = makeProject(QStringLiteral("Lighthouse"));
        link(other, row.otherOwner, "Harbor", row.otherProvider);
        if (row.otherDeleted)
            context->remove(other);
        const qint64 token = wide.packagesToken();

        const auto placed = ProjectPlacement::place(*project, QStringLiteral("acme"), QStringLiteral("harbor"),
                                                    QStringLiteral("R_new"), Provider::github, *context, wide);
        EXPECT_EQ(placed.has_value(), !row.refused);
        if (row.refused) {
            EXPECT_EQ(placed.error().message(),
                      QStringLiteral("acme/harbor already backs Lighthouse. Disconnect it there first."));
            EXPECT_EQ(project->remote(), own);
            EXPECT_EQ(project->livePullRequests().size(), 1);
            EXPECT_EQ(wide.packagesToken(), token);
        }
        context->remove(project);
        if (!row.otherDeleted)
            context->remove(other);
        ASSERT_TRUE(context->save());
    }
}

TEST_F(ProjectPlacementTest, RemovingUntiesTheRepositoryAndDoesNothingWithoutOne)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    ProjectPlacement::remove(*project, *context, wide);
    EXPECT_EQ(wide.packagesToken(), 0);

    link(project, "acme", "harbor");
    cachedRequest(project);
    ProjectPlacement::remove(*project, *context, wide);
    EXPECT_EQ(project->remote(), nullptr);
    EXPECT_EQ(context->fetch<RemoteSource>().value().size(), 0);
    EXPECT_EQ(context->fetch<PullRequestCache>().value().size(), 0);
    EXPECT_EQ(wide.packagesToken(), 1);
}

} // namespace
