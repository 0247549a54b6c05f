/*
 * Checks a project's links menu: which items it offers, where they lead, and how it deletes tasks
 * that agents added. A request for a new window is recorded in a list instead of opening one. The
 * tests find items by title and trigger them, then read that list, the state or the tasks.
 * Deleting goes through a message box found under the host window, so the tasks can still change
 * between the question and the answer.
 */
#include "project/project_screen_fixture.h"

#include "screenkit/project_links_menu.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>

#include <memory>

namespace {

class ProjectLinksMenuTest : public ProjectScreenTest {
protected:
    // The caller owns the menu. A QObject deleted ahead of its parent drops out of the parent's
    // children, so the host does not delete it again.
    std::unique_ptr<QMenu> menuFor(Project& project)
    {
        return std::unique_ptr<QMenu>(ProjectLinksMenu::make(
            state, *context, project, [this](const BenchWindow::Seed& seed) { opened.append(seed); }, &host));
    }

    static QStringList titles(QMenu& menu)
    {
        QStringList out;
        for (const QAction* action : menu.actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    // Null when no title matches; the tests trigger the result at once, so the title must match
    // letter for letter.
    static QAction* action(QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // Two marks make a task one the menu offers to delete: a source is set, and nobody has looked
    // at it yet.
    ProjectTask* agentTask(Project* project, const QString& title)
    {
        ProjectTask* task = makeTask(project, title, TaskColumn::todo);
        task->setSource(QStringLiteral("claude-code"));
        task->setIsUnseen(true);
        return task;
    }

    QList<BenchWindow::Seed> opened;
};

TEST_F(ProjectLinksMenuTest, ItemsFollowTheRepositoryItsRequestsAndTheAgentsTasks)
{
    Project* plain = makeProject(QStringLiteral("Plain"));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(titles(*menuFor(*plain)), (QStringList{"Open Project", "-", "Open in New Window"}));

    Project* linked = makeProject(QStringLiteral("Linked"));
    auto* remote = context->insert(
        ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("site"), QString(), Provider::github));
    linked->setRemote(remote);
    agentTask(linked, QStringLiteral("one"));
    EXPECT_EQ(titles(*menuFor(*linked)),
              (QStringList{"Open Project", "Open in Code", "-", "Open in New Window", "Open Code in New Window", "-",
                           "Delete the Task an Agent Added…"}));
    agentTask(linked, QStringLiteral("two"));
    agentTask(linked, QStringLiteral("three"));
    EXPECT_EQ(titles(*menuFor(*linked)).last(), QStringLiteral("Delete the 3 Tasks Agents Added…"));
    EXPECT_EQ(ProjectLinksMenu::discardTitle(1), QStringLiteral("Delete the task an agent added?"));
    EXPECT_EQ(ProjectLinksMenu::discardTitle(3), QStringLiteral("Delete 3 tasks agents added?"));

    auto menu = menuFor(*linked);
    action(*menu, QStringLiteral("Open in New Window"))->trigger();
    action(*menu, QStringLiteral("Open in New Window"))->trigger();
    action(*menu, QStringLiteral("Open Code in New Window"))->trigger();
    ASSERT_EQ(opened.size(), 3);
    // A project window is seeded with the project's ID and no repository, a code window with
    // owner/repo and no project.
    EXPECT_EQ(opened[0], (BenchWindow::Seed{BenchSection::planning, linked->id(), std::nullopt}));
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2], (BenchWindow::Seed{BenchSection::code, std::nullopt, QStringLiteral("acme/site")}));

    // Another project's editor is marked open to show that Open Project closes it as well as going
    // to the linked project.
    state.modals().setEditingProjectID(plain->id());
    action(*menu, QStringLiteral("Open Project"))->trigger();
    EXPECT_EQ(state.place().openProjectID(), linked->id());
    EXPECT_EQ(state.modals().editingProjectID(), std::nullopt);
}

TEST_F(ProjectLinksMenuTest, DeletingAgentsTasksAsksAndSparesWhatWasLookedAtOrTypedByHand)
{
    Project* project = makeProject(QStringLiteral("Kiln Shed"));
    ProjectTask* unseen = agentTask(project, QStringLiteral("agent's"));
    ProjectTask* opened = agentTask(project, QStringLiteral("opened since"));
    ProjectTask* mine = makeTask(project, QStringLiteral("typed by hand"), TaskColumn::todo);
    // Unseen like the agent's tasks but with no source set, so the menu counts 2 tasks and not 3.
    mine->setIsUnseen(true);
    ASSERT_TRUE(context->save());

    auto menu = menuFor(*project);
    action(*menu, QStringLiteral("Delete the 2 Tasks Agents Added…"))->trigger();
    auto* box = host.findChild<QMessageBox*>(QStringLiteral("discardAgentTasks"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Delete 2 tasks agents added?"));
    EXPECT_EQ(box->text(),
              QStringLiteral("Only the ones you have not looked at yet. Everything else on Kiln Shed stays."));
    // The box already says 2, and this task is looked at before the answer. Delete goes by the
    // tasks as they stand at the click, so only one goes.
    opened->setIsUnseen(false);
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Delete"))
            button->click();

    EXPECT_TRUE(unseen->isDeleted());
    EXPECT_FALSE(opened->isDeleted());
    EXPECT_FALSE(mine->isDeleted());
    EXPECT_FALSE(context->hasChanges()) << "saved";
}

} // namespace
