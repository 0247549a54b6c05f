/*
 * Checks what the first sign-in does with a bench that already has local content, before and after
 * the account's rows are known. A test builds a local bench in memory and a batch that plays the
 * part of the pulled account, then calls the reconcile functions directly, with no network or
 * account. One function drops demo projects that the account lacks and nobody touched; the other
 * moves local projects from a category into the account's namesake. Both work on the fixture's
 * shared context and batch, which therefore have to be filled before the call.
 */
#include "model/bench_fixture.h"

#include "cloud/batch.h"
#include "cloud/first_sync_reconcile.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/tombstone.h"
#include "platform/calendar.h"

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Holds one bench and one pulled batch per test. Local objects and account rows are made
// separately, so a record counts as known to the account only when a row with its id is in the
// batch.
class FirstSyncReconcile : public testing::Test {
protected:
    Project* project(const QString& name, Category* category, const QDateTime& changed = at(1))
    {
        auto* made = context->insert(
            ModelObject::make<Project>(name, category, Stage::idea, QString(), at(1), std::nullopt, QString()));
        // Set after the insert so that a test can choose the date of the last change, on either
        // side of the fixture's now.
        made->setUpdatedAt(changed);
        return made;
    }
    Category* category(const QString& name)
    {
        return context->insert(ModelObject::make<Category>(name, 0, 0, Category::GitHubLinks::no));
    }
    // The account's category as the apply step leaves it here: a local
    // object with the id of a pulled row.
    Category* pulledCategory(const QString& name)
    {
        // The object and the row share one id, and that is all that tells this category from a
        // purely local one of the same name.
        Category* made = category(name);
        batch.categories.append(CloudRows::CategoryRow{.id = made->id(), .name = name, .updated_at = at(1)});
        return made;
    }
    // A fresh bench with one sample, saved as seeding saves it, and no pull yet.
    Project* freshSample()
    {
        // Replaces the bench and empties the batch, so pointers from an earlier case must not be
        // used after this. Rows added to the batch before the call are lost as well.
        context = openBench();
        batch = {};
        Project* sample = SeedData::makeProject(*context, nullptr, at(1), SeedData::projects().at(0));
        EXPECT_TRUE(saveBench(*context, at(1)));
        return sample;
    }
    // Only the id and a date are filled in. That is enough to make the account hold the project,
    // and also to make the account not empty.
    void pullProject(const QUuid& id) { batch.projects.append(CloudRows::ProjectRow{.id = id, .updated_at = at(1)}); }

    std::unique_ptr<ModelContext> context = openBench();
    CloudRows::Batch batch;
    // Lies between at(1), the default date of a local change, and at(20), which one test uses for
    // a change later than the sync.
    const QDateTime now = at(10);
};

TEST_F(FirstSyncReconcile, UntouchedDemoProjectsTheAccountLacksGoWithoutADeletionRecord)
{
    // Three projects for three outcomes: a sample the account has, a sample it lacks, and a
    // project that is no sample at all. Only the second may go, hence the count of 1.
    Project* kept = SeedData::makeProject(*context, nullptr, at(1), SeedData::projects().at(0));
    Project* gone = SeedData::makeProject(*context, nullptr, at(1), SeedData::projects().at(1));
    Project* mine = project(u"My own"_s, nullptr);
    ASSERT_TRUE(context->save());
    pullProject(kept->id());

    EXPECT_EQ(CloudStore::dropDemoTheAccountLacks(*context, batch), 1);

    EXPECT_FALSE(kept->isDeleted());
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_FALSE(mine->isDeleted());
    // Saved before looking, so that a deletion record written on saving would be found too.
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(all<Tombstone>(*context).isEmpty()) << "the account never had it: nothing to delete there";
}

// Only a sample nobody touched goes at the first sign-in: whatever the user
// did in one, before or after signing in, keeps it, and it syncs as theirs.
// Each row changes one sample after seeding, saved as the user's edits are.
TEST_F(FirstSyncReconcile, OnlyASampleNobodyTouchedGoes)
{
    using Touch = std::function<void(ModelContext&, Project&)>;
    // Sorted by index so that each case touches the same task, whatever order the project lists
    // them in. The sample must have at least one task.
    const auto firstTask = [](Project& project) {
        QList<ProjectTask*> tasks = project.tasks();
        std::ranges::sort(tasks, {}, &ProjectTask::sortIndex);
        return tasks.first();
    };
    const struct {
        const char* name;
        Touch touch;
        bool goes;
    } rows[] = {
        {"untouched", [](ModelContext&, Project&) {}, true},
        {"a task reworded", [&](ModelContext&, Project& p) { firstTask(p)->setTitle(u"Mine now"_s); }, false},
        {"a task moved", [&](ModelContext&, Project& p) { firstTask(p)->setColumn(TaskColumn::done); }, false},
        {"a task added",
         [](ModelContext& c, Project& p) {
             auto task = ModelObject::make<ProjectTask>(u"Glaze"_s, QString(), TaskColumn::todo, Priority::medium,
                                                        NextKind::doIt, std::nullopt, at(2), 99.0);
             c.insert(task)->setProject(&p);
         },
         false},
        {"a task deleted", [&](ModelContext& c, Project& p) { c.remove(firstTask(p)); }, false},
        {"the detail edited", [](ModelContext&, Project& p) { p.setDetail(u"My kiln"_s); }, false},
        {"the stage changed", [](ModelContext&, Project& p) { p.setStage(Stage::done); }, false},
        {"finished, every task done in one save",
         [](ModelContext&, Project& p) {
             // Everything changes in a single save, so no part of the sample is left with an older
             // date than the rest to give the edit away.
             p.setStage(Stage::done);
             for (ProjectTask* task : p.tasks())
                 task->setColumn(TaskColumn::done);
         },
         false},
        {"25 minutes logged",
         [](ModelContext& c, Project& p) { c.insert(ModelObject::make<TimeEntry>(&p, u"firing"_s, at(2))); }, false},
        {"a file attached",
         [&](ModelContext& c, Project& p) {
             // The file refers to the task by id and changes neither the task nor the project, so
             // the sample has to be recognized as touched by what points at it.
             c.insert(ModelObject::make<TaskFile>(firstTask(p)->id(), u"plan.pdf"_s, 3, QString(), at(2)));
         },
         false},
        {"a task planned for a day",
         [&](ModelContext& c, Project& p) {
             // Here too the sample's own fields stay as seeded; the only trace is a planned day
             // linked to its task.
             c.insert(ModelObject::make<PlannedDay>(at(4), Calendar::current(), 0.0))->setTask(firstTask(p));
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project* sample = freshSample();
        row.touch(*context, *sample);
        // Saved at at(2), later than the at(1) of the seeding, as a real edit would be.
        ASSERT_TRUE(saveBench(*context, at(2)));
        // An unrelated project makes the account not empty. Without it nothing would be dropped,
        // and the untouched case could not expect 1.
        pullProject(QUuid::createUuid());

        EXPECT_EQ(CloudStore::dropDemoTheAccountLacks(*context, batch), row.goes ? 1 : 0);
        // The count and the object are both checked, so a count of 1 for some other project would
        // not pass.
        EXPECT_EQ(sample->isDeleted(), row.goes);
    }
}

// An account that holds anything at all is a bench: the untouched samples
// go even when it holds no project, and only an empty account keeps them.
TEST_F(FirstSyncReconcile, AnAccountWithoutProjectsIsStillABench)
{
    // The batch is empty in the first case and holds a single row in each of the others, neither
    // of which is a project.
    const struct {
        const char* name;
        std::function<void(CloudRows::Batch&)> account;
        bool goes;
    } rows[] = {
        {"an empty account", [](CloudRows::Batch&) {}, false},
        {"only deletions",
         [](CloudRows::Batch& b) {
             b.tombstones.append(CloudRows::TombstoneRow{
                 .table_name = u"projects"_s, .record_id = QUuid::createUuid(), .deleted_at = at(1)});
         },
         true},
        {"only categories",
         [](CloudRows::Batch& b) {
             b.categories.append(
                 CloudRows::CategoryRow{.id = QUuid::createUuid(), .name = u"Home"_s, .updated_at = at(1)});
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project* sample = freshSample();
        // Filled only after freshSample, which empties the batch.
        row.account(batch);

        EXPECT_EQ(CloudStore::dropDemoTheAccountLacks(*context, batch), row.goes ? 1 : 0);
        EXPECT_EQ(sample->isDeleted(), row.goes);
    }
}

TEST_F(FirstSyncReconcile, ALocalCategoryFoldsIntoTheAccountsNamesake)
{
    // Two account categories differ only in case, so "HOME" matches both and the order of the
    // batch decides: it joins the first.
    Category* home = pulledCategory(u"Home"_s);
    pulledCategory(u"home"_s);
    Category* clients = pulledCategory(u"clients"_s);
    Category* localClients = category(u"Clients"_s);
    Category* localHome = category(u"HOME"_s);
    // The trailing space makes this a different name, although it would match "clients" if names
    // were trimmed.
    Category* untouched = category(u"Clients "_s);
    Project* a = project(u"A"_s, localClients);
    // Changed at at(20), after the sync's now of at(10). The move to the other category must not
    // set that date back.
    Project* later = project(u"Later"_s, localClients, at(20));
    Project* deleted = project(u"Deleted"_s, localClients);
    Project* b = project(u"B"_s, localHome);
    Project* c = project(u"C"_s, untouched);
    ASSERT_TRUE(context->save());
    // Removed after the save, so the deletion is still pending when the reconcile runs and it
    // meets a project marked deleted in the context.
    context->remove(deleted);
    pullProject(QUuid::createUuid());

    CloudStore::firstSyncReconcile(*context, batch, now);

    EXPECT_EQ(a->category(), clients);
    // The date goes from at(1) to at(10), while the project dated at(20) keeps its own: the later
    // of the two dates stands.
    EXPECT_EQ(a->updatedAt(), now) << "changed by the sync: pushed as changed";
    EXPECT_EQ(later->category(), clients);
    EXPECT_EQ(later->updatedAt(), at(20));
    EXPECT_EQ(deleted->category(), localClients) << "a deleted project is not touched";
    EXPECT_EQ(b->category(), home) << "the first of two namesakes";
    EXPECT_TRUE(localClients->isDeleted());
    EXPECT_TRUE(localHome->isDeleted());
    EXPECT_EQ(c->category(), untouched) << "names are not trimmed";
    EXPECT_FALSE(untouched->isDeleted());
}

TEST_F(FirstSyncReconcile, AnEmptyAccountChangesNothing)
{
    Project* demo = SeedData::makeProject(*context, nullptr, at(1), SeedData::projects().at(0));
    Category* local = category(u"Work"_s);
    // Saved first, so that changes found at the end can only come from the two calls below.
    ASSERT_TRUE(context->save());

    EXPECT_EQ(CloudStore::dropDemoTheAccountLacks(*context, batch), 0);
    CloudStore::firstSyncReconcile(*context, batch, now);

    EXPECT_FALSE(demo->isDeleted());
    EXPECT_FALSE(local->isDeleted());
    // Stricter than the two checks above: even a rewritten date on an object that stays would
    // count as a change here.
    EXPECT_FALSE(context->hasChanges());
}

} // namespace
