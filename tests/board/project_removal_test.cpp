#include "project/project_screen_fixture.h"

#include "board/project_removal.h"
#include "model/remote_source.h"
#include "platform/store/store_health.h"
#include "support/store_fault.h"

namespace {

class ProjectRemovalTest : public ProjectScreenTest {
protected:
    RemoteSource* connect(Project* project)
    {
        auto* remote = context->insert(ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("site"),
                                                                       QString(), Provider::github));
        project->setRemote(remote);
        return remote;
    }
};

TEST_F(ProjectRemovalTest, TheMessageCountsTasksAndNamesTheCardOfARepository)
{
    const struct {
        int tasks;
        bool repository;
        const char* message;
    } cases[] = {
        {0, false, "Its notes go with it. There is no undo."},
        {1, false, "Its 1 task and notes go with it. There is no undo."},
        {3, false, "Its 3 tasks and notes go with it. There is no undo."},
        {0, true, "Its notes, and its dependency card in Tavrin go with it. There is no undo."},
        {1, true, "Its 1 task and notes, and its dependency card in Tavrin go with it. There is no undo."},
        {3, true, "Its 3 tasks and notes, and its dependency card in Tavrin go with it. There is no undo."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Project* project = makeProject(QStringLiteral("Kiln Shed"));
        for (int i = 0; i < c.tasks; ++i)
            makeTask(project, QStringLiteral("Task %1").arg(i), TaskColumn::todo);
        if (c.repository)
            connect(project);
        EXPECT_EQ(ProjectRemoval::deleteMessage(*project), QString::fromLatin1(c.message));
    }
}

TEST_F(ProjectRemovalTest, DeletingLeavesTheOpenPageAndGivesTheKeyTheAccountStillHolds)
{
    Project* shown = makeProject(QStringLiteral("Shown"));
    ProjectTask* task = makeTask(shown, QStringLiteral("Goes too"), TaskColumn::doing);
    connect(shown);
    Project* other = makeProject(QStringLiteral("Other"));
    ASSERT_TRUE(context->save());

    state.place().setOpenProjectID(shown->id());
    state.modals().setEditingProjectID(shown->id());
    state.looks().setPeekProjectID(other->id());
    const auto removed = ProjectRemoval::deleteProject(state, *context, *shown);
    ASSERT_TRUE(removed.saved);
    EXPECT_EQ(removed.key, std::optional<QString>(QStringLiteral("github:acme/site")));
    EXPECT_TRUE(shown->isDeleted());
    EXPECT_TRUE(task->isDeleted());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(state.place().openProjectID(), std::nullopt);
    EXPECT_EQ(state.modals().editingProjectID(), std::nullopt);
    EXPECT_EQ(state.looks().peekProjectID(), std::nullopt) << "the window's modals closed";

    // Another project's page stays; a project whose repository went already asks nothing of the account.
    Project* plain = makeProject(QStringLiteral("Plain"));
    RemoteSource* gone = connect(plain);
    context->remove(gone);
    state.place().setOpenProjectID(other->id());
    state.modals().setEditingProjectID(plain->id());
    const auto plainRemoved = ProjectRemoval::deleteProject(state, *context, *plain);
    ASSERT_TRUE(plainRemoved.saved);
    EXPECT_EQ(plainRemoved.key, std::nullopt);
    EXPECT_EQ(state.place().openProjectID(), other->id());
    EXPECT_EQ(state.modals().editingProjectID(), std::nullopt);
}

TEST_F(ProjectRemovalTest, AFailedSaveIsReportedAndTheModalClosesAllTheSame)
{
    const QString path = dir.filePath(QStringLiteral("bench.store"));
    StoreFault fault(QStringLiteral("bench.store"));
    auto opened = ModelContext::open({StoreConfiguration{QString(), path, benchSchema()}});
    ASSERT_TRUE(opened);
    ASSERT_TRUE(fault.isWatching());
    ModelContext& store = **opened;
    Project* project =
        store.insert(ModelObject::make<Project>(QStringLiteral("Doomed"), nullptr, Stage::idea, QString(),
                                                QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    ASSERT_TRUE(store.save());
    state.modals().setEditingProjectID(project->id());

    fault.refuseCommits(1);
    const auto removed = ProjectRemoval::deleteProject(state, store, *project);
    EXPECT_FALSE(removed.saved) << "a delete that did not reach the disk is not told as done";
    EXPECT_EQ(state.modals().editingProjectID(), std::nullopt);
    EXPECT_TRUE(StoreHealth::shared().failure().has_value());
    EXPECT_TRUE(store.hasChanges()) << "kept for the next save";
    ASSERT_TRUE(store.save());
    StoreHealth::shared().clear();
}

} // namespace
