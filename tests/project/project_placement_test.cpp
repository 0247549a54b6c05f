/*
 * Checks how a project on the bench is tied to a repository, untied from it, or found or made from
 * an account's key. The helpers pass a null session, so place and remove finish on the bench alone
 * and their callback has run by the time they return. Two things are watched beside the links:
 * whether the store was saved, and packagesToken, which goes up by one for a change and stays put
 * when nothing changed or the request was refused.
 */
#include "project_screen_fixture.h"

#include "account/project_placement.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"

namespace {

class ProjectPlacementTest : public ProjectScreenTest {
protected:
    // Ties a repository to the project without saving. The fixed node ID differs from those the
    // tests place, so a swapped link can be told from the old one.
    RemoteSource* link(Project* project, const char* owner, const char* name, Provider provider = Provider::github)
    {
        auto* remote = context->insert(ModelObject::make<RemoteSource>(
            QString::fromLatin1(owner), QString::fromLatin1(name), QStringLiteral("R_old"), provider));
        project->setRemote(remote);
        return remote;
    }
    // Without a session the bench alone changes, before `place` returns.
    std::optional<std::expected<void, ProjectPlacement::Failure>> placeOnBench(Project* project, const char* owner,
                                                                               const char* name, const char* nodeID,
                                                                               Provider provider)
    {
        // Two layers: an empty optional means the callback never ran, while a filled one holds
        // success or the failure. Capturing it by reference is sound only because the callback
        // runs before place returns.
        std::optional<std::expected<void, ProjectPlacement::Failure>> result;
        ProjectPlacement::place(*project, QString::fromLatin1(owner), QString::fromLatin1(name),
                                QString::fromLatin1(nodeID), provider, *context, nullptr, wide, &host,
                                [&](std::expected<void, ProjectPlacement::Failure> placed) { result = placed; });
        return result;
    }
    bool removeOnBench(Project* project)
    {
        // Stays false both when the removal fails and when the callback never runs, so true stands
        // for a finished success.
        bool finished = false;
        ProjectPlacement::remove(*project, *context, nullptr, wide, &host,
                                 [&](const std::expected<void, ProjectPlacement::Failure>& removed) {
                                     finished = removed.has_value();
                                 });
        return finished;
    }
    // The request hangs on the project and not on its link, so changing the link has to clear it
    // as a separate step.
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
    // Read just before the call, so the test checks the step of one and not a fixed value.
    const qint64 token = wide.packagesToken();

    const auto placed = placeOnBench(project, "acme", "harbor", "42", Provider::gitlab);
    ASSERT_TRUE(placed && *placed);
    RemoteSource* remote = project->remote();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->key(), QStringLiteral("gitlab:acme/harbor"));
    EXPECT_EQ(remote->nodeID(), QStringLiteral("42"));
    EXPECT_EQ(remote->project(), project);
    EXPECT_TRUE(project->livePullRequests().isEmpty());
    // A count of one shows that the old link was deleted and not merely detached from the project.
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
    // A repository counts as taken only when provider, owner and name all match, ignoring letter
    // case, and the project holding it is live. ACME/Harbor on GitHub therefore blocks acme/harbor
    // there, while the same name on GitLab does not.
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
        // Taken after the setup, so a refusal can be shown to leave the token alone.
        const qint64 token = wide.packagesToken();

        const auto placed = placeOnBench(project, "acme", "harbor", "R_new", Provider::github);
        // Shows only that the callback ran. Whether the placing succeeded is the inner value,
        // compared with the row below.
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->has_value(), !row.refused);
        if (row.refused) {
            // The message spells the repository as it was asked for, acme/harbor, though the other
            // project holds it as ACME/Harbor.
            EXPECT_EQ(ProjectPlacement::message(placed->error()),
                      QStringLiteral("acme/harbor already backs Lighthouse. Disconnect it there first."));
            EXPECT_EQ(project->remote(), own);
            EXPECT_EQ(project->livePullRequests().size(), 1);
            EXPECT_EQ(wide.packagesToken(), token);
        }
        // Each round must leave no live link behind. The second case ties github acme/harbor to
        // its project, and if that project stayed, the third case would be refused because of it
        // and not judged on the deleted one.
        context->remove(project);
        if (!row.otherDeleted)
            context->remove(other);
        ASSERT_TRUE(context->save());
    }
}

TEST_F(ProjectPlacementTest, RemovingUntiesTheRepositoryAndDoesNothingWithoutOne)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    // Having no repository counts as success, not failure, and leaves the token at zero.
    EXPECT_TRUE(removeOnBench(project));
    EXPECT_EQ(wide.packagesToken(), 0);

    link(project, "acme", "harbor");
    cachedRequest(project);
    EXPECT_TRUE(removeOnBench(project));
    EXPECT_EQ(project->remote(), nullptr);
    EXPECT_EQ(context->fetch<RemoteSource>().value().size(), 0);
    EXPECT_EQ(context->fetch<PullRequestCache>().value().size(), 0);
    EXPECT_EQ(wide.packagesToken(), 1);
}

TEST_F(ProjectPlacementTest, AnAccountProjectFindsItsBenchProjectOrGetsANewOne)
{
    Project* harbor = makeProject(QStringLiteral("Harbor"));
    link(harbor, "owner", "app");
    ASSERT_TRUE(context->save());
    // Owner and name match in any letter case, so Owner/App finds the project linked to owner/app,
    // and no second project is made.
    EXPECT_EQ(ProjectPlacement::putOnBench(u"app"_qs, u"github:Owner/App"_qs, *context, wide), harbor);
    EXPECT_EQ(wide.packagesToken(), 0) << "nothing changed";

    // Each key breaks one rule: the provider must be in lower case, the slash must be there, the
    // owner must not be empty, the provider must be a known one, and the prefix may not be left
    // out. The first would match Harbor if its prefix were read loosely.
    for (const QString& key : {u"GitHub:owner/app"_qs, u"github:owner"_qs, u"github:/app"_qs, u"bitbucket:owner/app"_qs,
                               u"owner/app"_qs})
        EXPECT_EQ(ProjectPlacement::putOnBench(u"app"_qs, key, *context, wide), nullptr) << key.toStdString();

    makeCategory(QStringLiteral("Errands"));
    // Made second on purpose: the category that links to repositories must win over the earlier
    // one, and it does so for a GitLab key too.
    Category* code = makeCategory(QStringLiteral("Code"), Category::GitHubLinks::yes);
    Project* made = ProjectPlacement::putOnBench(u"app"_qs, u"gitlab:group/sub/app"_qs, *context, wide);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), u"app"_qs);
    EXPECT_EQ(made->stage(), Stage::building);
    EXPECT_EQ(made->category(), code);
    ASSERT_NE(made->remote(), nullptr);
    // The key is split at its first slash after the provider, so group/sub/app gives the owner
    // group and the repository sub/app.
    EXPECT_EQ(made->remote()->owner(), u"group"_qs);
    EXPECT_EQ(made->remote()->repo(), u"sub/app"_qs);
    EXPECT_EQ(made->remote()->providerRaw(), u"gitlab"_qs);
    // A key carries no node ID, so the new link starts without one.
    EXPECT_TRUE(made->remote()->nodeID().isEmpty());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(wide.packagesToken(), 1);
}

TEST_F(ProjectPlacementTest, ANewBenchProjectTakesTheFirstCategoryWhenNoneLinksToGitHub)
{
    // With no category in the store the project is still made, just without one.
    EXPECT_EQ(ProjectPlacement::putOnBench(u"a"_qs, u"github:o/a"_qs, *context, wide)->category(), nullptr);
    Category* first = makeCategory(QStringLiteral("Errands"));
    makeCategory(QStringLiteral("Home"));
    // Neither category links to repositories, so the earlier one is taken. The key differs from
    // the one above, so a new project is made and not the first one found.
    EXPECT_EQ(ProjectPlacement::putOnBench(u"b"_qs, u"github:o/b"_qs, *context, wide)->category(), first);
}

} // namespace
