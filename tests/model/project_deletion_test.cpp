/*
 * Checks that a removed project can be brought back from the snapshot its removal returns, and
 * that a ProjectState undoes an edit. The tests save a project with its category, tasks, planned
 * days, file and time entries, remove or change it, take that back and compare. Removal leaves
 * tombstones with the ids of the deleted records, and whether these are still stored decides if a
 * restore gives the old ids again. Ids are therefore noted before the removal, and objects are
 * looked up anew by id, name or title after a reopen.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_deletion.h"
#include "model/project_lookup.h"
#include "model/project_state.h"
#include "model/project_task.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/tombstone.h"
#include "platform/calendar.h"
#include "support/case_name.h"

#include <QSet>

namespace {

using namespace Qt::StringLiterals;

// Returns null when no object has the id and also when several have it, so a restore that doubled
// a record fails the test like one that lost it.
template <class T> T* withId(const ModelContext& context, const QUuid& id)
{
    const QList<T*> found = context.fetch<T>([&id](const T& object) { return object.id() == id; }).value();
    return found.size() == 1 ? found.first() : nullptr;
}

// The first match in list order wins, and null means that no object has the name.
template <class T> T* named(const QList<T*>& objects, const QString& name)
{
    for (T* object : objects)
        if (object->name() == name)
            return object;
    return nullptr;
}

// Tasks are told apart by title because a restore may give them new ids.
ProjectTask* titled(const QList<ProjectTask*>& tasks, const QString& title)
{
    for (ProjectTask* task : tasks)
        if (task->title() == title)
            return task;
    return nullptr;
}

// A bench in a file, so that what a restore brings back is checked after reopening.
class ProjectDeletionTest : public testing::Test {
protected:
    // The order of these members matters: path is built from folder, and context, declared last,
    // is destroyed first, so the store is closed before its directory is deleted.
    QTemporaryDir folder;
    QString path = folder.filePath(u"default.store"_s);
    std::unique_ptr<ModelContext> context = openBench(path);

    // Pointers to objects of the old context must not be used after this call; callers keep ids
    // and fetch the objects again.
    void reopen()
    {
        // Assigning alone would open the new context while the old one still had the file open, so
        // the old one is let go first.
        context.reset();
        context = openBench(path);
        ASSERT_TRUE(context);
    }

    Project* addProject(const QString& name, Category* category = nullptr)
    {
        return context->insert(
            ModelObject::make<Project>(name, category, Stage::building, u"detail"_s, at(1), std::nullopt, QString()));
    }

    // Gives the tasks Priority::high, which the restore test later expects to find again.
    ProjectTask* addTask(Project* project, const QString& title, TaskColumn column, double sortIndex)
    {
        ProjectTask* task = context->insert(ModelObject::make<ProjectTask>(
            title, QString(), column, Priority::high, NextKind::doIt, std::nullopt, at(2), sortIndex));
        task->setProject(project);
        return task;
    }

    PlannedDay* plan(ProjectTask* task, const QDateTime& day, double index)
    {
        // The restore plans days in the user's calendar, so the test does too.
        auto made = ModelObject::make<PlannedDay>(day, Calendar::current(), index);
        made->setTask(task);
        return context->insert(made);
    }

    // Collects the ids of the records marked as deleted, as a set, since the tests ask which ids
    // are there and not in what order.
    QSet<QUuid> tombstoned() const
    {
        QSet<QUuid> ids;
        for (const Tombstone* tombstone : all<Tombstone>(*context))
            ids.insert(tombstone->recordID());
        return ids;
    }

    // What the sync does once it has pushed the deletions.
    void dropTombstones()
    {
        for (Tombstone* tombstone : all<Tombstone>(*context))
            context->remove(tombstone);
        // The save takes the tombstones out of the store too, so a restore after this finds no
        // deletion record whose id it could take up again.
        ASSERT_TRUE(saveBench(*context, at(8)));
    }
};

struct RestoreCase {
    const char* name;
    // When true, the tombstones stay and the restored records must have their old ids; when false,
    // they are dropped before the restore and the ids must be new.
    bool recordStillStored;

    // gtest finds this function by argument-dependent lookup and prints the case's name in
    // messages instead of its bytes.
    friend void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in
// testing::Test as a second base.
class DeleteAndRestore : public ProjectDeletionTest, public testing::WithParamInterface<RestoreCase> {};

TEST_P(DeleteAndRestore, BringsBackTheProjectWithItsTasksDaysFilesAndTimeEntries)
{
    const bool reuse = GetParam().recordStillStored;
    Category* studio = context->insert(ModelObject::make<Category>(u"Studio"_s, 3, 1, Category::GitHubLinks::yes));
    Project* project = addProject(u"Kiln"_s, studio);
    // These values differ from what a newly made project has, so a field that the snapshot or the
    // restore left out would show up below.
    project->setSortIndex(4);
    project->setIsUnseen(true);
    project->setSource(u"claude"_s);
    project->setFilesUpgrades(true);
    project->setClosingNote(u"note"_s);
    ProjectTask* planned = addTask(project, u"Planned"_s, TaskColumn::todo, 2);
    PlannedDay* monday = plan(planned, at(9), 1.5);
    PlannedDay* wednesday = plan(planned, at(11), 3);
    ProjectTask* attached = addTask(project, u"Attached"_s, TaskColumn::doing, 1);
    attached->setBranchName(u"feat/kiln"_s);
    TaskFile* file = context->insert(ModelObject::make<TaskFile>(attached->id(), u"plan.pdf"_s, 12, u"ab"_s, at(3)));
    Project* other = addProject(u"Other"_s);
    TimeEntry* first = context->insert(ModelObject::make<TimeEntry>(project, u"one"_s, at(4)));
    TimeEntry* second = context->insert(ModelObject::make<TimeEntry>(project, u"two"_s, at(5)));
    // Belongs to the other project: it must be missing from the snapshot's entries and keep its
    // project through the restore.
    TimeEntry* elsewhere = context->insert(ModelObject::make<TimeEntry>(other, u"three"_s, at(5)));
    ASSERT_TRUE(saveBench(*context, at(6)));

    // Noted now, since the removal deletes most of these objects and the reopen ends the life of
    // the rest.
    const QUuid projectID = project->id(), plannedID = planned->id(), attachedID = attached->id();
    const QUuid mondayID = monday->id(), wednesdayID = wednesday->id(), fileID = file->id();
    const QUuid firstID = first->id(), secondID = second->id(), elsewhereID = elsewhere->id();

    const ProjectDeletion::Snapshot snapshot = ProjectDeletion::remove(*project, *context);
    EXPECT_EQ(snapshot.tasks.size(), 2);
    EXPECT_EQ(snapshot.entries, (QList<QUuid>{firstID, secondID}));
    // This is a subset test, so further tombstones would not fail it. The file's id is left out
    // because its row is still there.
    EXPECT_TRUE(tombstoned().contains(QSet<QUuid>{projectID, plannedID, attachedID, mondayID, wednesdayID}));
    EXPECT_EQ(first->project(), nullptr);
    // The entry outlives its project and keeps the name as text of its own, although its link is
    // already null.
    EXPECT_EQ(first->projectName(), u"Kiln"_s);
    EXPECT_EQ(all<TaskFile>(*context).size(), 1) << "file rows wait for the next launch's clearing";
    if (!reuse)
        dropTombstones();

    Project* restored = ProjectDeletion::restore(snapshot, *context);
    ASSERT_NE(restored, nullptr);
    // One line checks both cases: with reuse true the ids must be equal, with reuse false they
    // must differ. The same form is used for the tasks and days below.
    EXPECT_EQ(restored->id() == projectID, reuse);
    const QUuid restoredID = restored->id();
    reopen();

    restored = withId<Project>(*context, restoredID);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name(), u"Kiln"_s);
    // The category is looked up by name because the studio pointer went with the old context.
    EXPECT_EQ(restored->category(), named(all<Category>(*context), u"Studio"_s));
    EXPECT_EQ(restored->stage(), Stage::building);
    EXPECT_EQ(restored->detail(), u"detail"_s);
    EXPECT_EQ(restored->createdAt(), at(1));
    EXPECT_EQ(restored->completedAt(), std::nullopt);
    EXPECT_EQ(restored->closingNote(), u"note"_s);
    EXPECT_EQ(restored->sortIndex(), 4);
    EXPECT_TRUE(restored->isUnseen());
    EXPECT_EQ(restored->source(), u"claude"_s);
    EXPECT_TRUE(restored->filesUpgrades());

    const QList<ProjectTask*> tasks = restored->liveTasks();
    ASSERT_EQ(tasks.size(), 2);
    ProjectTask* plannedAgain = titled(tasks, u"Planned"_s);
    ProjectTask* attachedAgain = titled(tasks, u"Attached"_s);
    ASSERT_TRUE(plannedAgain && attachedAgain);
    EXPECT_EQ(plannedAgain->id() == plannedID, reuse);
    EXPECT_EQ(attachedAgain->id() == attachedID, reuse);
    EXPECT_EQ(attachedAgain->branchName(), u"feat/kiln"_s);
    EXPECT_EQ(attachedAgain->column(), TaskColumn::doing);
    EXPECT_EQ(plannedAgain->priority(), Priority::high);

    QList<PlannedDay*> days = plannedAgain->livePlannedDays();
    // Sorting by day makes the positions certain: the day at(9) comes first and the one at(11)
    // second, whatever order the task lists them in.
    std::ranges::sort(days, {}, &PlannedDay::day);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0]->id() == mondayID, reuse);
    EXPECT_EQ(days[1]->id() == wednesdayID, reuse);
    EXPECT_EQ(days[0]->index(), 1.5);
    EXPECT_EQ(days[1]->index(), 3);

    // One row per attached file, however the task came back.
    const QList<TaskFile*> files = all<TaskFile>(*context);
    ASSERT_EQ(files.size(), 1);
    // The file row keeps its own id in both cases, while its task id has to follow the task, which
    // may have come back under a new one.
    EXPECT_EQ(files[0]->id(), fileID);
    EXPECT_EQ(files[0]->taskID(), attachedAgain->id());

    for (const QUuid& id : {firstID, secondID}) {
        const TimeEntry* entry = withId<TimeEntry>(*context, id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->project(), restored);
        EXPECT_EQ(entry->projectName(), u"Kiln"_s);
    }
    EXPECT_EQ(withId<TimeEntry>(*context, elsewhereID)->project(), named(all<Project>(*context), u"Other"_s));

    // A record that is alive again must not be listed as deleted as well, whether it has its old
    // id or a new one.
    const QSet<QUuid> restoredIDs{restored->id(), plannedAgain->id(), attachedAgain->id(),
                                  days[0]->id(),  days[1]->id(),      fileID};
    EXPECT_FALSE(tombstoned().intersects(restoredIDs));
}

INSTANTIATE_TEST_SUITE_P(Records, DeleteAndRestore,
                         testing::Values(RestoreCase{"WhileTheDeletionRecordIsStored", true},
                                         RestoreCase{"AfterTheDeletionRecordLeftTheStore", false}),
                         CaseName());

TEST_F(ProjectDeletionTest, ProjectComesBackWithoutACategoryThatHasGone)
{
    Category* studio = context->insert(ModelObject::make<Category>(u"Studio"_s, 3, 1, Category::GitHubLinks::yes));
    Project* project = addProject(u"Kiln"_s, studio);
    ASSERT_TRUE(saveBench(*context, at(2)));

    const ProjectDeletion::Snapshot snapshot = ProjectDeletion::remove(*project, *context);
    // The category goes after the snapshot was taken, so the snapshot refers to a category that
    // the restore can no longer find.
    context->remove(studio);
    ASSERT_TRUE(saveBench(*context, at(3)));

    Project* restored = ProjectDeletion::restore(snapshot, *context);
    EXPECT_EQ(restored->category(), nullptr);
    // No change is left pending, so the restore has saved its own work and callers need no save
    // after it.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(ProjectDeletionTest, RestoringTwiceMakesASecondProjectWithAFreshId)
{
    Project* project = addProject(u"Empty"_s);
    ASSERT_TRUE(saveBench(*context, at(2)));
    const QUuid id = project->id();

    const ProjectDeletion::Snapshot snapshot = ProjectDeletion::remove(*project, *context);
    Project* once = ProjectDeletion::restore(snapshot, *context);
    // By now the old id belongs to the project restored first, so the second one has to get
    // another.
    Project* twice = ProjectDeletion::restore(snapshot, *context);

    EXPECT_EQ(once->id(), id);
    EXPECT_NE(twice->id(), id);
    EXPECT_TRUE(once->liveTasks().isEmpty());
    EXPECT_EQ(all<Project>(*context).size(), 2);
    // The first restore also has to take back the tombstone of the id it uses again.
    EXPECT_FALSE(tombstoned().contains(id));
}

// ---- Taking back an edit -----------------------------------------------------

TEST_F(ProjectDeletionTest, ApplyingAStatePutsBackAnEditAndACompletion)
{
    Category* studio = context->insert(ModelObject::make<Category>(u"Studio"_s, 3, 1, Category::GitHubLinks::yes));
    Category* garden = context->insert(ModelObject::make<Category>(u"Garden"_s, 4, 2, Category::GitHubLinks::no));
    Project* project = addProject(u"Kiln"_s, studio);
    project->setSortIndex(6);
    project->setClosingNote(u"kept"_s);
    ASSERT_TRUE(saveBench(*context, at(2)));

    // The state holds the values of this moment, and the setters called afterwards don't reach
    // into it.
    const ProjectState state(*project);
    project->setName(u"Renamed"_s);
    project->setDetail(u"changed"_s);
    project->setCategory(garden);
    project->setIsUnseen(true);
    // Finishing changes the stage, the completion date and the closing note together, so applying
    // the state has to put back all three.
    project->finish(at(3), u"done by an agent"_s);
    project->setSortIndex(std::nullopt);
    ASSERT_TRUE(saveBench(*context, at(3)));

    // The state is given the context and not the project, so it has to find the project itself,
    // and it saves what it puts back.
    state.apply(*context);

    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(project->name(), u"Kiln"_s);
    EXPECT_EQ(project->detail(), u"detail"_s);
    EXPECT_EQ(project->category(), studio);
    EXPECT_EQ(project->stage(), Stage::building);
    EXPECT_EQ(project->completedAt(), std::nullopt);
    EXPECT_EQ(project->closingNote(), u"kept"_s);
    EXPECT_EQ(project->sortIndex(), 6);
    EXPECT_FALSE(project->isUnseen());
}

TEST_F(ProjectDeletionTest, ApplyingAStateOfADeletedProjectDoesNothing)
{
    Project* project = addProject(u"Kiln"_s);
    Project* other = addProject(u"Other"_s);
    ASSERT_TRUE(saveBench(*context, at(2)));
    const ProjectState state(*project);
    ProjectDeletion::remove(*project, *context);

    // This pending change to another project serves as a probe: had apply saved the context,
    // hasChanges would be false below.
    other->setDetail(u"pending"_s);
    state.apply(*context);

    EXPECT_TRUE(context->hasChanges()) << "nothing was saved";
    // The list also shows that apply didn't make the deleted project anew, which is left to
    // ProjectDeletion::restore.
    EXPECT_EQ(all<Project>(*context), QList<Project*>{other});
}

TEST_F(ProjectDeletionTest, FetchProjectFindsOnlyALiveProjectById)
{
    Project* live = addProject(u"Live"_s);
    Project* gone = addProject(u"Gone"_s);
    // Nothing is saved in this test, so the lookups have pending inserts and a pending removal to
    // go by, and no rows.
    context->remove(gone);

    EXPECT_EQ(fetchProject(live->id(), *context), live);
    EXPECT_EQ(fetchProject(gone->id(), *context), nullptr);
    EXPECT_EQ(fetchProject(QUuid::createUuid(), *context), nullptr);
    EXPECT_EQ(fetchProject(std::nullopt, *context), nullptr);
}

} // namespace
