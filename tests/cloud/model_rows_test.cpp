/*
 * Checks how model objects become CloudRows records and come back. A row is taken from an object
 * with `of`, sent through JSON bytes by overTheWire, and written to another object with `apply` or
 * turned into a new one with `makeModel`; parents are found in maps keyed by id. Further tests
 * cover unknown words, absent values, time entries' project names and parents that arrive after
 * their children, which AwaitedParents::link joins. The last test needs no store and renames ids
 * inside a CloudRows::Batch.
 */
#include "model/bench_fixture.h"

#include "cloud/awaited_parents.h"
#include "cloud/batch.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"
#include "platform/json_writer.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QUuid account = QUuid::fromString(u"0b7d7a52-6a55-4a52-9c1e-6f5b2d1e0a01"_s);

// The odd milliseconds make a loss of precision visible: a time cut to whole seconds would no
// longer equal the one sent.
QDateTime msAt(int day, int ms)
{
    return at(day).addMSecs(ms);
}

// A row sent and read back as the account would: bytes, then the record.
template <typename Row> Row overTheWire(const Row& row)
{
    const QByteArray bytes = JsonWriter::write(row.toJson(), {.slashes = JsonWriter::Slashes::Plain}).value();
    auto read = Row::read(QJsonDocument::fromJson(bytes).object(), {u"0"_s});
    // A fatal assertion cannot be used in a function that returns a value. A failed read is
    // reported here, and the default row returned below lets the caller carry on to its own
    // comparison.
    EXPECT_TRUE(read) << (read ? "" : qPrintable(describeReadFailure(read.error())));
    return read.value_or(Row{});
}

// Builds the lookup that `apply` and `makeModel` use to turn a parent id into an object. Ids are
// read at the time of the call, so a model must have its final id by then. The map holds plain
// pointers and owns nothing.
template <class T> QHash<QUuid, T*> byIdOf(std::initializer_list<T*> models)
{
    QHash<QUuid, T*> map;
    for (T* model : models)
        map.insert(model->id(), model);
    return map;
}

// Members are initialised in the order they are declared, so the store must come first and a
// parent before the child that names it: category, project, then entry. The task starts without a
// project, and tests that need the link set it themselves.
class ModelRowsTest : public testing::Test {
protected:
    std::unique_ptr<ModelContext> context = openBench();
    Category* category = context->insert(ModelObject::make<Category>(u"Work"_s, 3, 2, Category::GitHubLinks::yes));
    Project* project = context->insert(ModelObject::make<Project>(u"Kiln"_s, category, Stage::building, u"Fires"_s,
                                                                  msAt(1, 250), msAt(9, 7), u"Done well"_s));
    ProjectTask* task =
        context->insert(ModelObject::make<ProjectTask>(u"Glaze"_s, u"Two coats"_s, TaskColumn::review, Priority::high,
                                                       NextKind::blocked, msAt(4, 1), msAt(2, 2), 3.5));
    TimeEntry* entry = context->insert(ModelObject::make<TimeEntry>(project, u"Firing"_s, msAt(3, 3)));

    // A model of the type made fresh in the store, with the row's id, as a
    // pull would make it before writing the row.
    template <class T, class... Args> T* blank(const QUuid& id, Args&&... args)
    {
        T* model = context->insert(ModelObject::make<T>(std::forward<Args>(args)...));
        model->setId(id);
        return model;
    }
};

// Every synced table: model → row → bytes → row → fresh model → the same row.
TEST_F(ModelRowsTest, EveryTableRoundTripsFromModelThroughJsonBackIntoAModel)
{
    // The values set from here on differ from what the blank copies are made with, so a field that
    // is dropped on the way shows up as a difference between the rows.
    project->setIsUnseen(true);
    project->setSource(u"agent"_s);
    project->setSortIndex(7.25);
    project->setFilesUpgrades(true);
    task->setProject(project);
    task->setIsUnseen(true);
    task->setIssueRef(u"#12"_s);
    task->setBranchName(u"fix/glaze"_s);
    task->setUpgradeKey(u"npm:left-pad"_s);
    task->setSource(u"mcp"_s);
    task->setRepeatsEvery(7);
    entry->setTaskID(task->id());
    auto* remote = context->insert(ModelObject::make<RemoteSource>(u"octo"_s, u"kiln"_s, u"R_1"_s, Provider::gitlab));
    remote->setProject(project);
    remote->setImportedIssueIDs({u"I_1"_s, u"I_2"_s});
    remote->setReviewChecklist({u"Tests"_s});
    remote->setCachedDefaultBranch(u"main"_s);
    auto* review = context->insert(ModelObject::make<ReviewRecord>(u"PR_9"_s, u"abc"_s));
    review->setProject(project);
    review->setReadFileIDs({u"a.c"_s});
    review->setTickedItems({u"Tests"_s});
    review->setCarriedFromOid(u"def"_s);
    review->setCompletedAt(msAt(5, 5));
    // One note has a line number and the other has none, so both forms of the optional value go
    // through JSON.
    ASSERT_TRUE(review->setNotes({GateNote{QUuid::createUuid(), u"a.c"_s, 4, u"why?"_s},
                                  GateNote{QUuid::createUuid(), u"b/c.h"_s, std::nullopt, u"ok"_s}},
                                 msAt(5, 6)));
    auto* planned = context->insert(ModelObject::make<PlannedDay>(at(6), Calendar::current(), 1.5));
    planned->setTask(task);
    auto* session = context->insert(ModelObject::make<TimeSession>(msAt(3, 10), msAt(3, 900)));
    session->setEntry(entry);
    // 123456789012 is larger than 32 bits can hold, so narrowing it at some step would change the
    // row.
    auto* file = context->insert(
        ModelObject::make<TaskFile>(task->id(), u"kiln plan.pdf"_s, 123456789012, QString(64, u'a'), msAt(2, 9)));
    // Saving stamps the changed objects with this time, so the rows taken below carry an
    // updated_at with milliseconds in it.
    ASSERT_TRUE(saveBench(*context, msAt(10, 123)));

    const auto categories = byIdOf({category});
    const auto projects = byIdOf({project});
    const auto tasks = byIdOf({task});
    const auto entries = byIdOf({entry});
    // The first comparison covers writing and reading JSON. The second covers `apply`: the row
    // taken from the copy must equal the row taken from the original, updated_at included.
    const auto check = [](const char* table, const auto& made, const auto& copied) {
        EXPECT_EQ(overTheWire(made), made) << table;
        EXPECT_EQ(copied, made) << table;
    };

    const auto categoryRow = CloudRows::CategoryRow::of(*category, account);
    // The copy starts with other values than the original: an empty name, 0, 0 and no against
    // "Work", 3, 2 and yes. A field that `apply` skipped would keep the blank value and fail the
    // check.
    auto* categoryCopy = blank<Category>(categoryRow.id, QString(), 0, 0, Category::GitHubLinks::no);
    overTheWire(categoryRow).apply(*categoryCopy);
    check("categories", categoryRow, CloudRows::CategoryRow::of(*categoryCopy, account));

    const auto projectRow = CloudRows::ProjectRow::of(*project, account);
    auto* projectCopy =
        blank<Project>(projectRow.id, QString(), nullptr, Stage::idea, QString(), at(1), std::nullopt, QString());
    overTheWire(projectRow).apply(*projectCopy, categories);
    check("projects", projectRow, CloudRows::ProjectRow::of(*projectCopy, account));

    const auto taskRow = CloudRows::TaskRow::of(*task, account);
    auto* taskCopy = blank<ProjectTask>(taskRow.id, QString(), QString(), TaskColumn::todo, Priority::medium,
                                        NextKind::doIt, std::nullopt, at(1), 0.0);
    overTheWire(taskRow).apply(*taskCopy, projects);
    check("tasks", taskRow, CloudRows::TaskRow::of(*taskCopy, account));

    const auto remoteRow = CloudRows::RemoteRow::of(*remote, account);
    auto* remoteCopy = blank<RemoteSource>(remoteRow.id, QString(), QString(), QString(), Provider::github);
    overTheWire(remoteRow).apply(*remoteCopy, projects);
    check("remotes", remoteRow, CloudRows::RemoteRow::of(*remoteCopy, account));

    const auto reviewRow = CloudRows::ReviewRow::of(*review, account);
    // Two notes must be in the row before it is compared; two rows that had both lost their notes
    // would be equal as well.
    ASSERT_EQ(reviewRow.notes->size(), 2);
    auto* reviewCopy = blank<ReviewRecord>(reviewRow.id, QString(), QString());
    overTheWire(reviewRow).apply(*reviewCopy, projects);
    check("reviews", reviewRow, CloudRows::ReviewRow::of(*reviewCopy, account));

    const auto plannedRow = CloudRows::PlannedDayRow::of(*planned, account);
    // A planned day is built by the row itself instead of being written into a blank, since its
    // day arrives as text and needs a calendar to become a point in time.
    auto plannedCopy = overTheWire(plannedRow).makeModel(tasks, Calendar::current());
    EXPECT_EQ(plannedCopy->id(), planned->id());
    // The rows hold the day as a text key, so equal rows alone would not show that the copy has
    // the same moment as the original.
    EXPECT_EQ(plannedCopy->day(), planned->day());
    check("planned_days", plannedRow, CloudRows::PlannedDayRow::of(*plannedCopy, account));

    const auto entryRow = CloudRows::TimeEntryRow::of(*entry, account);
    auto* entryCopy = blank<TimeEntry>(entryRow.id, nullptr, QString(), at(1));
    overTheWire(entryRow).apply(*entryCopy, projects);
    check("time_entries", entryRow, CloudRows::TimeEntryRow::of(*entryCopy, account));

    const auto sessionRow = CloudRows::TimeSessionRow::of(*session, account);
    auto* sessionCopy = blank<TimeSession>(sessionRow.id, at(1), std::nullopt);
    overTheWire(sessionRow).apply(*sessionCopy, entries);
    check("time_sessions", sessionRow, CloudRows::TimeSessionRow::of(*sessionCopy, account));

    const auto fileRow = CloudRows::TaskFileRow::of(*file, account);
    auto* fileCopy = blank<TaskFile>(fileRow.id, QUuid(), QString(), 0, QString(), at(1));
    // No parent map is passed: a file holds its task as a plain id, not as a link to an object.
    overTheWire(fileRow).apply(*fileCopy);
    check("task_files", fileRow, CloudRows::TaskFileRow::of(*fileCopy, account));

    // The copies were linked to the same parents, and saved whole.
    EXPECT_EQ(projectCopy->category(), category);
    EXPECT_EQ(taskCopy->project(), project);
    EXPECT_EQ(sessionCopy->entry(), entry);
    EXPECT_TRUE(context->save());
}

TEST_F(ModelRowsTest, WordsNoEnumerationKnowsFallBackAndMadeRowsAlwaysNameAKind)
{
    auto row = CloudRows::TaskRow::of(*task, std::nullopt);
    EXPECT_EQ(row.board_column, u"review"_s);
    EXPECT_EQ(row.next_kind, u"blocked"_s);
    // With no account given the row has no user id.
    EXPECT_FALSE(row.planned_for || row.planned_index || row.user_id);

    row.board_column = u"Doing"_s;
    row.priority = u"urgent"_s;
    row.next_kind = std::nullopt;
    row.planned_for = u"2026-03-04"_s;
    row.planned_index = 4;
    row.apply(*task, {});
    EXPECT_EQ(task->column(), TaskColumn::todo);
    EXPECT_EQ(task->priority(), Priority::medium);
    EXPECT_EQ(task->nextKindRaw(), u"do"_s);
    EXPECT_FALSE(task->plannedFor());
    row.next_kind = u"ponder"_s;
    // The first apply already left "do" here. Another word is put in so that the second check
    // passes only if "ponder" is really replaced.
    task->setNextKindRaw(u"x"_s);
    row.apply(*task, {});
    EXPECT_EQ(task->nextKindRaw(), u"do"_s);

    // The same fallback holds on the way out: a word stored in the model that is no known kind is
    // sent as "do".
    task->setNextKindRaw(u"someday"_s);
    EXPECT_EQ(CloudRows::TaskRow::of(*task, std::nullopt).next_kind, u"do"_s);

    auto projectRow = CloudRows::ProjectRow::of(*project, std::nullopt);
    EXPECT_EQ(projectRow.stage, u"building"_s);
    EXPECT_EQ(projectRow.files_upgrades, false) << "the flag is always sent";
    projectRow.stage = u"shipped"_s;
    // An absent flag counts as false and is written over the true set on the next line; it does
    // not mean "leave as it is".
    projectRow.files_upgrades = std::nullopt;
    project->setFilesUpgrades(true);
    projectRow.apply(*project, byIdOf({category}));
    EXPECT_EQ(project->stage(), Stage::idea);
    EXPECT_FALSE(project->filesUpgrades());
}

TEST_F(ModelRowsTest, ReviewNotesAreLeftByNullClearedByAnEmptyListAndSentEvenWhenUnreadable)
{
    auto* review = context->insert(ModelObject::make<ReviewRecord>(u"PR_1"_s, u"abc"_s));
    ASSERT_TRUE(review->setNotes({GateNote{QUuid::createUuid(), u"a.c"_s, 1, u"x"_s}}, at(1)));
    const std::optional<QByteArray> stored = review->notesData();
    auto row = CloudRows::ReviewRow::of(*review, std::nullopt);
    // Absent notes and an empty list mean different things: the first leaves the stored bytes as
    // they are, the second removes them.
    row.notes = std::nullopt;
    row.apply(*review, {});
    EXPECT_EQ(review->notesData(), stored);
    row.notes = QList<GateNote>();
    row.apply(*review, {});
    EXPECT_FALSE(review->notesData());

    // Stored bytes that cannot be parsed give a row with an empty list, not an absent one, so the
    // field is still present in what is sent.
    review->setNotesData("not json");
    const auto unreadable = CloudRows::ReviewRow::of(*review, std::nullopt);
    ASSERT_TRUE(unreadable.notes);
    EXPECT_TRUE(unreadable.notes->isEmpty());
}

// An entry's row carries the project name of the entry's own last change:
// sent again unchanged it never carries this computer's copy of the project
// over the name the account holds. A change saved here takes the project's
// current name, and a project's deletion leaves its entries that name.
TEST_F(ModelRowsTest, ATimeEntrySendsTheProjectNameOfItsOwnLastChange)
{
    // The first save gives the entry the name "Kiln". The rename saved on day 11 touches the
    // project alone, so the entry keeps both that name and its day 10 stamp.
    ASSERT_TRUE(saveBench(*context, msAt(10, 0)));
    project->setName(u"Kiln II"_s);
    ASSERT_TRUE(saveBench(*context, msAt(11, 0)));
    EXPECT_EQ(CloudRows::TimeEntryRow::of(*entry, std::nullopt).project_name, u"Kiln"_s);
    EXPECT_EQ(entry->updatedAt(), msAt(10, 0)) << "a rename is the project's change";

    entry->setNote(u"Second firing"_s);
    ASSERT_TRUE(saveBench(*context, msAt(12, 0)));
    EXPECT_EQ(CloudRows::TimeEntryRow::of(*entry, std::nullopt).project_name, u"Kiln II"_s);

    // This rename is saved on its own before the deletion. The entry still holds "Kiln II" from
    // day 12, so finding "Kiln III" afterwards shows that the name was taken when the project
    // went.
    project->setName(u"Kiln III"_s);
    ASSERT_TRUE(saveBench(*context, msAt(13, 0)));
    context->remove(project);
    ASSERT_TRUE(saveBench(*context, msAt(14, 0)));
    const auto row = CloudRows::TimeEntryRow::of(*entry, std::nullopt);
    EXPECT_FALSE(row.project_id);
    EXPECT_EQ(row.project_name, u"Kiln III"_s);
    EXPECT_EQ(row.updated_at, msAt(14, 0)) << "losing its project is the entry's change";
}

TEST_F(ModelRowsTest, APlannedDayTravelsAsTheDayKeyOfThisComputer)
{
    const Calendar calendar = Calendar::current();
    CloudRows::PlannedDayRow row{.id = QUuid::createUuid(),
                                 .user_id = std::nullopt,
                                 .task_id = task->id(),
                                 .day = u"2024-03-05"_s,
                                 .position = 2,
                                 .updated_at = at(1)};
    const auto made = row.makeModel(byIdOf({task}), Calendar::current());
    // Noon is used to reach the day, because midnight may not exist in a zone that changes its
    // clocks at that hour; startOfDay then gives the day's true beginning.
    EXPECT_EQ(made->day(), calendar.startOfDay(
                               QDateTime(QDate(2024, 3, 5), QTime(12, 0), QTimeZone(calendar.timeZoneId().toUtf8()))));
    EXPECT_EQ(made->id(), row.id);
    EXPECT_EQ(made->task(), task);

    row.day = u"5 March"_s;
    // A text that is no day key makes the new object fall on today. Midnight may pass while the
    // object is made, so today is read before and after, and either one is accepted.
    const QDateTime before = calendar.startOfDay(QDateTime::currentDateTime());
    const auto today = row.makeModel({}, Calendar::current());
    const QDateTime after = calendar.startOfDay(QDateTime::currentDateTime());
    EXPECT_TRUE(today->day() == before || today->day() == after);

    row.position = 9;
    row.updated_at = at(2);
    row.task_id = std::nullopt;
    // The row still says "5 March". Unlike makeModel, `apply` has a day to fall back on and leaves
    // 2024-03-05 in place, while position, time and the cleared task are taken from the row.
    row.apply(*context->insert(made), {});
    EXPECT_EQ(made->day(), calendar.startOfDay(
                               QDateTime(QDate(2024, 3, 5), QTime(12, 0), QTimeZone(calendar.timeZoneId().toUtf8()))));
    EXPECT_EQ(made->index(), 9);
    EXPECT_EQ(made->updatedAt(), at(2));
    EXPECT_FALSE(made->task());
}

TEST(CloudRowsMerge, KeepsTheFirstListAndAddsWhatTheSecondHasOnce)
{
    using L = QStringList;
    // Repeats inside the first list stay, as with its second "a". From the second list "b" is
    // skipped because it is already there, and "c" is added once. Case counts: "A" and "a" are two
    // entries.
    EXPECT_EQ(CloudRows::mergeLists(L{"a", "b", "a"}, L{"b", "c", "c"}), (L{"a", "b", "a", "c"}));
    EXPECT_EQ(CloudRows::mergeLists(L{"a", "a"}, L{}), (L{"a", "a"}));
    EXPECT_EQ(CloudRows::mergeLists(L{}, L{"A", "a"}), (L{"A", "a"}));
}

// A row that names a parent not known here yet must not lose the link: the
// object keeps its current parent, remembers the one named, sends that id on,
// and links once the parent arrives.
TEST_F(ModelRowsTest, ARowWhoseParentIsNotKnownYetKeepsItsIdAndLinksWhenTheParentArrives)
{
    task->setProject(project);
    ASSERT_TRUE(saveBench(*context, at(2)));
    const QUuid later = QUuid::createUuid();
    auto row = CloudRows::TaskRow::of(*task, account);
    row.project_id = later;
    row.title = u"Moved"_s;
    // The map knows just the current project, so `later` cannot be resolved. The rest of the row
    // is still written, as the new title shows.
    row.apply(*task, byIdOf({project}));
    EXPECT_EQ(task->title(), u"Moved"_s);
    EXPECT_EQ(task->project(), project) << "an unknown id never clears a link";
    EXPECT_EQ(task->awaitedParentID(), later);
    EXPECT_EQ(CloudRows::TaskRow::of(*task, account).project_id, later) << "pushing it back keeps the account's link";
    EXPECT_EQ(AwaitedParents::link(*context), 0) << "the parent has not arrived";

    // Rows of every other child table keep theirs the same way.
    auto sessionRow = CloudRows::TimeSessionRow{.id = QUuid::createUuid(),
                                                .user_id = std::nullopt,
                                                .entry_id = QUuid::createUuid(),
                                                .started_at = at(3),
                                                .ended_at = std::nullopt,
                                                .updated_at = at(3)};
    auto* session = context->insert(ModelObject::make<TimeSession>(at(3), std::nullopt));
    session->setId(sessionRow.id);
    sessionRow.apply(*session, byIdOf({entry}));
    EXPECT_EQ(session->awaitedParentID(), sessionRow.entry_id);
    // This project has no category at all, so the id sent back can come from nowhere but the
    // remembered one.
    auto* orphanProject = context->insert(
        ModelObject::make<Project>(u"Orphan"_s, nullptr, Stage::idea, QString(), at(1), std::nullopt, QString()));
    auto orphanRow = CloudRows::ProjectRow::of(*orphanProject, std::nullopt);
    orphanRow.category_id = QUuid::createUuid();
    orphanRow.apply(*orphanProject, byIdOf({category}));
    EXPECT_EQ(CloudRows::ProjectRow::of(*orphanProject, std::nullopt).category_id, orphanRow.category_id);
    ASSERT_TRUE(context->save());

    // The awaited id outlives the process.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    {
        // The inner block ends the first store's life before the same path is opened again, so
        // what the second store knows was read from the file.
        auto stored = openBench(path);
        auto* waiting = stored->insert(ModelObject::make<ProjectTask>(
            u"Wait"_s, QString(), TaskColumn::todo, Priority::low, NextKind::doIt, std::nullopt, at(1), 0.0));
        waiting->setAwaitedParentID(later);
        ASSERT_TRUE(stored->save());
    }
    auto reopened = openBench(path);
    auto* arrived = reopened->insert(
        ModelObject::make<Project>(u"Later"_s, nullptr, Stage::idea, QString(), at(1), std::nullopt, QString()));
    arrived->setId(later);
    EXPECT_EQ(AwaitedParents::link(*reopened), 1);
    // The task is reached through its new parent, since the pointer to it belonged to the closed
    // store. The size is asserted because first() needs an element.
    ASSERT_EQ(arrived->liveTasks().size(), 1);
    EXPECT_FALSE(arrived->liveTasks().first()->awaitedParentID());

    // Here, the parent arrives in the same store.
    auto* parent = context->insert(
        ModelObject::make<Project>(u"Later"_s, nullptr, Stage::idea, QString(), at(1), std::nullopt, QString()));
    // The id is set before linking, as it is what the waiting task is matched by.
    parent->setId(later);
    // The session and the orphan project are still waiting in this store as well. The result
    // counts links made, not objects waiting, so it is 1.
    EXPECT_EQ(AwaitedParents::link(*context), 1);
    EXPECT_EQ(task->project(), parent);
    EXPECT_FALSE(task->awaitedParentID());
    EXPECT_EQ(CloudRows::TaskRow::of(*task, account).project_id, later);
}

TEST_F(ModelRowsTest, ALinkMadeHereOrANullParentForgetsTheAwaitedId)
{
    const QUuid missing = QUuid::createUuid();
    task->setAwaitedParentID(missing);
    task->setProject(project);
    EXPECT_FALSE(task->awaitedParentID());
    EXPECT_EQ(CloudRows::TaskRow::of(*task, std::nullopt).project_id, project->id());

    // The task now has both a linked project and an awaited id. A row without a project must clear
    // the two together; an id left behind would be sent on again and would link the task later.
    task->setAwaitedParentID(missing);
    auto row = CloudRows::TaskRow::of(*task, std::nullopt);
    row.project_id = std::nullopt;
    row.apply(*task, byIdOf({project}));
    EXPECT_FALSE(task->project());
    EXPECT_FALSE(task->awaitedParentID());
}

} // namespace

namespace {

// One id is used in several tables at once, which shows that renaming follows the id and not the
// table. The reserved id gets one fresh value, shared by the project and the rows that refer to
// it.
TEST(CloudBatch, ReassigningReservedIdsRenamesTheRowAndEveryReferenceAlike)
{
    const QUuid kept = QUuid::createUuid();
    const QUuid reserved = QUuid::createUuid();
    const QUuid elsewhere = QUuid::createUuid();
    CloudRows::Batch batch;
    batch.projects = {CloudRows::ProjectRow{.id = reserved, .category_id = reserved},
                      CloudRows::ProjectRow{.id = kept, .category_id = elsewhere}};
    batch.tasks = {CloudRows::TaskRow{.id = kept, .project_id = reserved},
                   CloudRows::TaskRow{.id = elsewhere, .project_id = std::nullopt}};
    batch.remotes = {CloudRows::RemoteRow{.id = elsewhere, .project_id = reserved}};
    batch.timeEntries = {CloudRows::TimeEntryRow{.id = elsewhere, .project_id = reserved, .task_id = reserved}};
    batch.tombstones = {CloudRows::TombstoneRow{.table_name = u"projects"_s, .record_id = reserved}};

    // With nothing to reassign the batch comes back equal to what it was.
    EXPECT_EQ(batch.reassigningIDs({}), batch);
    const CloudRows::Batch renamed = batch.reassigningIDs({reserved});
    const QUuid fresh = renamed.projects[0].id;
    EXPECT_NE(fresh, reserved);
    EXPECT_FALSE(fresh.isNull());
    EXPECT_EQ(renamed.projects[0].category_id, fresh);
    // A row that does not mention the reserved id comes back unchanged, including its other ids.
    EXPECT_EQ(renamed.projects[1], batch.projects[1]);
    EXPECT_EQ(renamed.tasks[0].project_id, fresh);
    EXPECT_EQ(renamed.tasks[1], batch.tasks[1]);
    EXPECT_EQ(renamed.remotes[0].project_id, fresh);
    EXPECT_EQ(renamed.timeEntries[0].project_id, fresh);
    EXPECT_EQ(renamed.timeEntries[0].task_id, reserved) << "a plain task id is no reference";
    // A tombstone keeps the old id, even though it names the projects table.
    EXPECT_EQ(renamed.tombstones, batch.tombstones);
}

} // namespace
