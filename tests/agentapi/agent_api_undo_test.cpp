/*
 * Checks that a change can be taken back without harming what was done since, at two levels. The
 * first group creates things over the API and calls the undo route; the second edits the model
 * directly and runs the recorded revert. Both use the fixture's change log, which files each
 * revert under a client name, so an undo finds only changes recorded under the same name. A revert
 * puts the earlier state back and saves it, or refuses with a text when the object was edited
 * after the change.
 */
#include "api_fixture.h"

#include "agentapi/task_state.h"
#include "model/bench_actions.h"
#include "platform/uuid_text.h"

namespace {

class UndoTest : public ApiFixture {
protected:
    // Uses EXPECT because a function that returns a value can't hold an ASSERT. Without a client
    // the header is left out and the change is filed under "agent", the name a plain undo looks
    // for.
    QString createTask(const QByteArray& body, const QString& client = {})
    {
        const HTTPResponse reply = send("POST", "/v1/tasks", body, client);
        EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
        return json(reply)[QStringLiteral("id")].toString();
    }
    // Fetches anew at each call, so the result is null once the task is gone. The id has to be a
    // valid UUID.
    ProjectTask* task(const QString& id) { return TaskState::fetchTask(*parseUuid(id), *context); }
};

TEST_F(UndoTest, UndoTakesACreatedTaskAwayAndSaysWhat)
{
    addProject(QStringLiteral("Site"));
    ASSERT_TRUE(context->save());
    const QString id = createTask(R"({"project":"Site","title":"Fix login"})");
    const HTTPResponse reply = send("POST", "/v1/undo");
    EXPECT_EQ(reply.status, 200);
    // The literal is split after \x9C because F is a hex digit and would be read as part of the
    // escape. The bytes are the UTF-8 form of the curly quotes.
    EXPECT_EQ(reply.body, QByteArray("{\"undone\":\"added \xE2\x80\x9C" "Fix login\xE2\x80\x9D to Site\"}"));
    EXPECT_EQ(task(id), nullptr);
    // The undo saves its own work and leaves nothing pending for a later save.
    EXPECT_FALSE(context->hasChanges());
    // The change is used up, and the undo itself isn't recorded as a change that could be undone.
    EXPECT_EQ(send("POST", "/v1/undo").status, 404);
}

TEST_F(UndoTest, EachClientUndoesOnlyItsOwnChanges)
{
    addProject(QStringLiteral("Site"));
    const QString mine = createTask(R"({"project":"Site","title":"Mine"})", QStringLiteral("claude"));
    const QString theirs = createTask(R"({"project":"Site","title":"Theirs"})", QStringLiteral("codex"));
    // The log holds two changes at this point, but none under this name.
    EXPECT_EQ(send("POST", "/v1/undo", {}, QStringLiteral("nobody")).status, 404);
    // Codex made the newer change, so taking simply the last entry would remove the wrong task.
    EXPECT_EQ(send("POST", "/v1/undo", {}, QStringLiteral("claude")).status, 200);
    EXPECT_EQ(task(mine), nullptr);
    EXPECT_NE(task(theirs), nullptr);
}

TEST_F(UndoTest, UndoOfATaskTheUserDeletedDoesNothing)
{
    addProject(QStringLiteral("Site"));
    const QString id = createTask(R"({"project":"Site","title":"Fix login"})");
    // Removed through the context and not the API, so the log doesn't hear of it and still has the
    // creation to undo.
    context->remove(task(id));
    ASSERT_TRUE(context->save());
    // The task is already gone, which is what the undo was to achieve, so this counts as done and
    // not as a conflict.
    EXPECT_EQ(send("POST", "/v1/undo").status, 200);
    EXPECT_TRUE(all<ProjectTask>().isEmpty());
}

TEST_F(UndoTest, UndoKeepsACreatedTaskTheUserEditedSince)
{
    addProject(QStringLiteral("Site"));
    const QString id = createTask(R"({"project":"Site","title":"Fix login"})");
    task(id)->setNote(QStringLiteral("the user's own words"));
    ASSERT_TRUE(context->save());
    const HTTPResponse reply = send("POST", "/v1/undo");
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(error(reply), QStringLiteral("\u201CFix login\u201D was edited after that change, so it was left as it is."));
    ASSERT_NE(task(id), nullptr);
    EXPECT_EQ(task(id)->note(), QStringLiteral("the user's own words"));
    // Merely looking at it is no edit.
    const QString seen = createTask(R"({"project":"Site","title":"Seen"})");
    // The unseen flag is left out when the revert looks for later edits. If it counted, opening a
    // task would be enough to block its undo.
    task(seen)->setIsUnseen(false);
    EXPECT_EQ(send("POST", "/v1/undo").status, 200);
    EXPECT_EQ(task(seen), nullptr);
}

TEST_F(UndoTest, UndoRemovesACreatedProjectWithItsAgentTasks)
{
    ASSERT_EQ(send("POST", "/v1/projects", R"({"name":"Site"})").status, 201);
    // Another client's unseen task inside the project doesn't block the undo and goes away with
    // the project.
    createTask(R"({"project":"Site","title":"One"})", QStringLiteral("other agent"));
    // The project's undo is the older change of this client.
    ASSERT_EQ(send("POST", "/v1/undo").status, 200);
    EXPECT_TRUE(all<Project>().isEmpty());
    EXPECT_TRUE(all<ProjectTask>().isEmpty());
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(UndoTest, UndoKeepsACreatedProjectThatHoldsTheUsersWork)
{
    // A task the user added, one an agent added that the user has seen, and
    // an edit of the project itself each keep it.
    const std::function<void(Project&)> userWork[] = {
        [this](Project& project) { addTask(project, QStringLiteral("By hand")); },
        [this](Project& project) {
            // Made under another name, so the newest change of the default client is still the
            // creation of the project.
            createTask(R"({"project":"Site","title":"Seen"})", QStringLiteral("other"));
            project.liveTasks().first()->setIsUnseen(false);
        },
        [](Project& project) { project.setDetail(QStringLiteral("what it is")); },
    };
    for (const auto& work : userWork) {
        ASSERT_EQ(send("POST", "/v1/projects", R"({"name":"Site"})").status, 201);
        Project* site = all<Project>().first();
        work(*site);
        ASSERT_TRUE(context->save());
        const HTTPResponse reply = send("POST", "/v1/undo");
        EXPECT_EQ(reply.status, 409);
        EXPECT_EQ(error(reply), QStringLiteral("\u201CSite\u201D was edited after that change, so it was left as it is."));
        ASSERT_EQ(all<Project>().size(), 1);
        // Empties the bench for the next round, which creates a project of the same name and takes
        // the first one it finds.
        context->remove(site);
        ASSERT_TRUE(context->save());
    }
}

class TaskStateTest : public ApiFixture {
protected:
    // Changes the task as a route would and records the change's revert.
    void change(ProjectTask& task, const std::function<void()>& edit)
    {
        // Has to be taken before the edit runs, as it is the state the revert goes back to.
        const TaskState before(task);
        edit();
        // A failed save leaves only this helper, before anything is recorded.
        ASSERT_TRUE(saveBench(*context, now));
        // Built once the edit is saved, so the revert can tell the state the change left from one
        // edited later.
        changes.record(QStringLiteral("agent"), QStringLiteral("changed"),
                       TaskState::revert(before, task, *context, calendar));
    }
    // Empty when there is nothing to undo. A refusal is also a value, so a test has to check the
    // outcome besides the result itself.
    std::optional<AgentChanges::Undo> undo() { return changes.undoLast(QStringLiteral("agent")); }
};

TEST_F(TaskStateTest, RevertPutsBackProjectColumnOrderFieldsAndDays)
{
    Project* site = addProject(QStringLiteral("Site"));
    Project* blog = addProject(QStringLiteral("Blog"));
    addTask(*site, QStringLiteral("Neighbour"));
    ProjectTask* task = addTask(*site, QStringLiteral("Fix login"));
    task->setDue(localTime(zones::berlin, 2025, 6, 12));
    // Berlin loses an hour on this day. The day moves to the 31st below, and the undo must bring
    // back this exact date and the index 2.5.
    plan(*task, localTime(zones::berlin, 2025, 3, 30), 2.5);
    ASSERT_TRUE(context->save());
    const TaskState original(*task);

    change(*task, [&] {
        BenchActions::moveToProject(*task, *blog, TaskColumn::review);
        task->setTitle(QStringLiteral("Renamed"));
        task->setPriority(Priority::high);
        task->setNextKindRaw(QStringLiteral("blocked"));
        task->setDue(std::nullopt);
        task->setRepeatsEvery(3);
        task->setIsUnseen(true);
        BenchActions::planTask(*task, localTime(zones::berlin, 2025, 3, 31), AgentAPI::Placement::end(), {},
                               BenchActions::Leaving::everyOtherDay(), *context, calendar);
    });
    ASSERT_TRUE(undo());
    EXPECT_EQ(task->project(), site);
    const TaskState restored(*task);
    // sameEdits doesn't cover everything: the unseen flag and the planned days are compared
    // separately.
    EXPECT_TRUE(restored.sameEdits(original));
    EXPECT_EQ(restored.isUnseen, original.isUnseen);
    EXPECT_EQ(restored.days, original.days);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(TaskStateTest, RevertLeavesUnchangedDaysAlone)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* task = addTask(*site, QStringLiteral("Fix login"));
    plan(*task, localTime(zones::berlin, 2025, 6, 11), 1);
    ASSERT_TRUE(context->save());
    // The id tells a day that was left alone from one deleted and made again with the same date.
    const QUuid dayID = task->livePlannedDays().first()->id();
    change(*task, [&] { task->setTitle(QStringLiteral("Renamed")); });
    ASSERT_TRUE(undo());
    EXPECT_EQ(task->title(), QStringLiteral("Fix login"));
    EXPECT_EQ(task->livePlannedDays().first()->id(), dayID);
}

TEST_F(TaskStateTest, RevertOfFinishingARepeatingTaskRemovesTheNextRepeat)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* task = addTask(*site, QStringLiteral("Water plants"));
    task->setRepeatsEvery(7);
    ASSERT_TRUE(context->save());
    const double sortIndex = task->sortIndex();
    change(*task, [&] { BenchActions::moveTask(*task, TaskColumn::done); });
    // Finishing the task added its next repeat to the project, which the undo must remove as well
    // as moving the task back.
    ASSERT_EQ(site->liveTasks().size(), 2);
    ASSERT_TRUE(undo());
    ASSERT_EQ(site->liveTasks().size(), 1);
    EXPECT_EQ(task->column(), TaskColumn::todo);
    EXPECT_EQ(task->sortIndex(), sortIndex);
    EXPECT_EQ(task->repeatsEvery(), 7);
}

TEST_F(TaskStateTest, RevertRefusesToOverwriteALaterEdit)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* task = addTask(*site, QStringLiteral("Fix login"));
    ASSERT_TRUE(context->save());
    change(*task, [&] { task->setNote(QStringLiteral("agent's note")); });
    // The user changes another field than the agent did. The revert still refuses, since it looks
    // at the task as a whole.
    task->setTitle(QStringLiteral("Fix the login"));
    ASSERT_TRUE(context->save());
    const auto refused = undo();
    ASSERT_TRUE(refused);
    // The message has the title the task bears now, not the one it had when the change was
    // recorded.
    EXPECT_EQ(refused->refusal,
              QStringLiteral("\u201CFix the login\u201D was edited after that change, so it was left as it is."));
    // Nothing is put back in part: the agent's note stays too.
    EXPECT_EQ(task->note(), QStringLiteral("agent's note"));
    EXPECT_EQ(task->title(), QStringLiteral("Fix the login"));
}

TEST_F(TaskStateTest, RestoreOfADeletedTaskOnlyRemovesWhatTheChangeSpawned)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* task = addTask(*site, QStringLiteral("Water plants"));
    ProjectTask* spawned = addTask(*site, QStringLiteral("Spawned"));
    // Taken while both tasks exist, so the other one is listed among the siblings.
    const TaskState before(*task);
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(before.siblings.contains(spawned->id()));
    // Copied now because the restore deletes the object the pointer leads to.
    const QUuid spawnedID = spawned->id();
    context->remove(task);
    ASSERT_TRUE(context->save());
    // False says the task itself couldn't be put back. The spawned task named in the list is
    // removed all the same.
    EXPECT_FALSE(before.restore(*context, {spawnedID}, calendar));
    EXPECT_EQ(TaskState::fetchTask(spawnedID, *context), nullptr);
    EXPECT_EQ(TaskState::fetchProject(std::nullopt, *context), nullptr);
}

} // namespace
