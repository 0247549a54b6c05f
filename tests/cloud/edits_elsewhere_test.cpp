/*
 * Runs several simulated computers against one cloud account and checks that conflicting changes
 * end the same on each bench and in the account's rows. A test changes the objects of one bench,
 * saves them, and lets rounds carry them to the account and on to the other computers. The order
 * of saves and rounds is the scenario itself: it decides which computer had seen which change, so
 * moving one call tests another case. Some tests also shift a computer's received marks or its
 * clock to get an order that plain rounds would not give. Objects belong to one bench, so the same
 * record is fetched by its id on each computer.
 */
#include "cloud_account.h"
#include "synced_computer.h"

#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/id_lookup.h"
#include "model/project.h"
#include "model/project_deletion.h"
#include "model/project_task.h"
#include "model/task_deletion.h"
#include "model/time_entry.h"
#include "model/time_session.h"


using namespace Qt::StringLiterals;

namespace {

// Each side's change is stamped with the clock: the later one waits for the
// clock to have moved past the earlier.
void waitForTheClockToMove()
{
    // The wait ends only when the clock reads strictly later than this first reading. Two changes
    // stamped with the same instant would leave no later one to win, and the tests that call this
    // depend on their order.
    const QDateTime first = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(waitUntil([&] { return QDateTime::currentDateTimeUtc() > first; }));
}

// Inserts the project without saving it, so a caller can add more objects and save them together.
// A round should follow that save.
Project* addProject(Computer& computer, const QString& name)
{
    return computer.bench->insert(
        ModelObject::make<Project>(name, nullptr, Stage::idea, u"Fires"_s, at(1), std::nullopt, QString()));
}

// An entry with a finished session, as the clock leaves it.
TimeEntry* logTime(Computer& computer, Project* project, const QString& note)
{
    // One reading of the clock serves the entry and the end of its session, so the two agree
    // exactly; the session starts 60 seconds before it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto* entry = computer.bench->insert(ModelObject::make<TimeEntry>(project, note, now));
    computer.bench->insert(ModelObject::make<TimeSession>(now.addSecs(-60), now))->setEntry(entry);
    return entry;
}

// Adds to the account fixture a round that must succeed, a way to empty the account between the
// cases of one test, and the comparison that most tests here end with.
class EditsElsewhere : public CloudAccount {
protected:
    void round(Computer& computer)
    {
        // Uses the computer's own marks and device, so successive rounds of one computer continue
        // from each other. A failed round is reported with its error text, but the assertion
        // returns only from this helper and the calling test runs on.
        const auto result = syncRound(*computer.bench, computer.marks, computer.device);
        ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
    }
    void emptyAccount()
    {
        // Sessions go before entries, and entries and tasks before projects, so rows are removed
        // before those they belong to. Categories are not in the list: a test that makes them has
        // to clear that table itself.
        for (const char* table : {"time_sessions", "time_entries", "tasks", "projects", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
    }
    // Both stores hold, row for row, what the account holds.
    void expectAlike(const QList<const Computer*>& computers)
    {
        // The account is read once, so each computer is held against the same state. It is read at
        // the time of the call, so the rounds that should bring the stores together must be over
        // by then.
        const std::string account = rowsText(comparable(accountRows()));
        for (const Computer* computer : computers)
            EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*computer->bench))), account);
    }
};

// A project's own edit on one computer stays, there, on the other computer
// and in the account, when the other computer, not having pulled it yet,
// adds a task to the project, moves one into it or logs time on it; whether
// its change was made after the edit's round or while it waited offline
// before that round. One round each, no round to heal.
TEST_F(EditsElsewhere, AProjectsOwnEditSurvivesAChildChangeMadeElsewhere)
{
    // Three edits, three child changes and two orders give 18 cases, each with an emptied account
    // and two new computers.
    enum class Edit { rename, detail, stage };
    enum class ChildChange { addsTask, movesTaskIn, logsTime };
    enum class Other { online, offline };
    struct Kind {
        const char* name;
        Edit edit;
    };
    const Kind edits[] = {{"rename", Edit::rename}, {"detail", Edit::detail}, {"stage", Edit::stage}};
    const std::pair<const char*, ChildChange> changes[] = {
        {"adds a task", ChildChange::addsTask}, {"moves a task in", ChildChange::movesTaskIn},
        {"logs time", ChildChange::logsTime}};
    const std::pair<const char*, Other> others[] = {{"online", Other::online}, {"offline", Other::offline}};

    // Each case changes a single field, so a field that comes back with its old value points to
    // the edit that was lost.
    const auto makeEdit = [](Project& project, Edit edit) {
        switch (edit) {
        case Edit::rename:
            return project.setName(u"Kiln II"_s);
        case Edit::detail:
            return project.setDetail(u"Fires twice"_s);
        case Edit::stage:
            return project.setStage(Stage::building);
        }
    };
    // Takes plain strings so that one check serves both a Project object and an account row. The
    // row holds its stage as text, which is why the enum is turned into its raw text first. Only
    // the edited field is looked at; expectAlike covers the rest.
    const auto keepsEdit = [](const QString& name, const QString& detail, const QString& stage, Edit edit) {
        switch (edit) {
        case Edit::rename:
            return name == u"Kiln II"_s;
        case Edit::detail:
            return detail == u"Fires twice"_s;
        case Edit::stage:
            return stage == rawText(Stage::building);
        }
        // Reached only by a value outside the enum, which then counts as a lost edit.
        return false;
    };

    for (const Kind& edit : edits)
        for (const auto& [changeName, change] : changes)
            for (const auto& [otherName, other] : others) {
                SCOPED_TRACE(std::string(edit.name) + ", the other computer " + changeName + ", " + otherName);
                emptyAccount();
                Computer editor;
                Computer elsewhere;
                // Only the id is kept, because the same project is looked up later on both benches
                // and in the account's rows.
                const QUuid kilnID = addProject(editor, u"Kiln"_s)->id();
                // A second project gives the task "Throw" a home to leave, for the case that moves
                // it into Kiln on the other computer.
                Project* wheel = addProject(editor, u"Wheel"_s);
                auto* throwing = editor.bench->insert(ModelObject::make<ProjectTask>(
                    u"Throw"_s, QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt, at(1), 1.0));
                throwing->setProject(wheel);
                ASSERT_TRUE(saveBench(*editor.bench));
                const QUuid throwID = throwing->id();
                // The editor's round sends the starting state and the other computer's round
                // fetches it. From here both hold the same Kiln, and what follows is a true
                // conflict between two copies.
                round(editor);
                round(elsewhere);

                makeEdit(*fetchWithId<Project>(kilnID, *editor.bench), edit.edit);
                ASSERT_TRUE(saveBench(*editor.bench));
                // Online, the edit is in the account before the other computer makes its change.
                // That computer runs no round in between, so it still works on the old Kiln.
                if (other == Other::online)
                    round(editor);
                // The child change has to be the later of the two. If it also dated the project
                // anew, the old copy of Kiln would look newer than the edit and replace it, which
                // is the loss this test looks for.
                waitForTheClockToMove();
                Project* kilnThere = fetchWithId<Project>(kilnID, *elsewhere.bench);
                ASSERT_NE(kilnThere, nullptr);
                QUuid childID;
                switch (change) {
                case ChildChange::addsTask: {
                    auto* trim = elsewhere.bench->insert(ModelObject::make<ProjectTask>(
                        u"Trim"_s, QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt, at(1), 2.0));
                    trim->setProject(kilnThere);
                    childID = trim->id();
                    break;
                }
                case ChildChange::movesTaskIn:
                    // The task was made on the editor and came here by a round, so it is found by
                    // id on this bench. It leaves Wheel for Kiln, with no new record made.
                    fetchWithId<ProjectTask>(throwID, *elsewhere.bench)->setProject(kilnThere);
                    childID = throwID;
                    break;
                case ChildChange::logsTime:
                    childID = logTime(elsewhere, kilnThere, u"glaze"_s)->id();
                    break;
                }
                ASSERT_TRUE(saveBench(*elsewhere.bench));
                // Offline, the edit was saved before the child change but reaches the account only
                // now. For a rename with an added task the order is: "Kiln II" saved, "Trim"
                // saved, editor's round, other computer's round, editor's round.
                if (other == Other::offline)
                    round(editor);
                // The other computer goes first, so its child change is in the account when the
                // editor's last round reads it. With the two swapped, the editor would end without
                // the child and expectAlike would fail.
                round(elsewhere);
                round(editor);

                for (const Computer* computer : {&editor, &elsewhere}) {
                    const Project* kiln = fetchWithId<Project>(kilnID, *computer->bench);
                    ASSERT_NE(kiln, nullptr);
                    EXPECT_TRUE(keepsEdit(kiln->name(), kiln->detail(), rawText(kiln->stage()), edit.edit))
                        << (computer == &editor ? "the editor" : "the other computer");
                }
                // The account is checked apart from the two benches, since both could show the
                // edit while the row still held the old value.
                const CloudRows::Batch account = accountRows();
                const auto kilnRow = std::ranges::find(account.projects, kilnID, &CloudRows::ProjectRow::id);
                ASSERT_NE(kilnRow, account.projects.end());
                EXPECT_TRUE(keepsEdit(kilnRow->name, kilnRow->detail, kilnRow->stage, edit.edit)) << "the account";
                // The edit must not survive at the child's cost. The row has to carry both the
                // child's id and Kiln's id, so a task that arrived but stayed with Wheel does not
                // count.
                const bool childThere =
                    change == ChildChange::logsTime
                        ? std::ranges::any_of(account.timeEntries,
                                              [&](const auto& row) { return row.id == childID && row.project_id == kilnID; })
                        : std::ranges::any_of(account.tasks,
                                              [&](const auto& row) { return row.id == childID && row.project_id == kilnID; });
                EXPECT_TRUE(childThere) << "the other computer's change reached the account";
                expectAlike({&editor, &elsewhere});
            }
}

// Time entries outlive their project, so time logged on a project that
// another computer has just deleted keeps the deletion: the project stays
// gone everywhere and the entry keeps the project's name, whichever computer
// syncs first.
TEST_F(EditsElsewhere, TimeLoggedOnAProjectDeletedElsewhereLeavesItDeleted)
{
    // The same conflict is run in both orders, because the computer that syncs second meets an
    // account already changed by the first.
    enum class First { deleter, logger };
    for (const auto& [name, first] : {std::pair{"the deleter syncs first", First::deleter},
                                      std::pair{"the logger syncs first", First::logger}}) {
        SCOPED_TRACE(name);
        emptyAccount();
        Computer deleter;
        Computer logger;
        const QUuid kilnID = addProject(deleter, u"Kiln"_s)->id();
        ASSERT_TRUE(saveBench(*deleter.bench));
        round(deleter);
        round(logger);

        ProjectDeletion::remove(*fetchWithId<Project>(kilnID, *deleter.bench), *deleter.bench);
        // The time is logged after the deletion, so the later change is the one that must not
        // bring the project back.
        waitForTheClockToMove();
        // The logger has had no round since the deletion, so Kiln is still on its bench and the
        // entry is linked to it in the ordinary way.
        const QUuid entryID = logTime(logger, fetchWithId<Project>(kilnID, *logger.bench), u"glaze"_s)->id();
        ASSERT_TRUE(saveBench(*logger.bench));
        // Whoever syncs first goes again at the end, since its first round could not see what the
        // other had yet to send. Three rounds are enough for both to have read both changes.
        if (first == First::deleter) {
            round(deleter);
            round(logger);
            round(deleter);
        } else {
            round(logger);
            round(deleter);
            round(logger);
        }

        const CloudRows::Batch account = accountRows();
        EXPECT_FALSE(std::ranges::any_of(account.projects, [&](const auto& row) { return row.id == kilnID; }));
        const auto entryRow = std::ranges::find(account.timeEntries, entryID, &CloudRows::TimeEntryRow::id);
        ASSERT_NE(entryRow, account.timeEntries.end());
        // The link is empty but the name stays as text in the entry's own row, so the logged time
        // can still be shown under "Kiln" with no project row behind it.
        EXPECT_FALSE(entryRow->project_id);
        EXPECT_EQ(entryRow->project_name, u"Kiln"_s);
        for (const Computer* computer : {&deleter, &logger}) {
            EXPECT_EQ(fetchWithId<Project>(kilnID, *computer->bench), nullptr);
            const TimeEntry* entry = fetchWithId<TimeEntry>(entryID, *computer->bench);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->project(), nullptr);
            // A null project alone would not be enough: the entry must not go on waiting for a
            // parent either, as Kiln is never to arrive.
            EXPECT_FALSE(entry->awaitedParentID());
            EXPECT_EQ(entry->projectTitle(), u"Kiln"_s);
        }
        expectAlike({&deleter, &logger});
    }
}

// An edit made before a deletion elsewhere, but pushed by a round that had
// read the account before the deletion came, lands in the account after the
// deletion's own removal of the row. The deletion still wins: the row leaves
// the account and neither computer keeps a copy of it, whether the deleter
// reads that late copy together with its deletion or, having read the
// deletion already, alone.
TEST_F(EditsElsewhere, AnEditPushedAfterAnEarlierDeletionLeavesTheTaskDeleted)
{
    enum class Deleter { readsBoth, readTheDeletionBefore };
    const std::pair<const char*, Deleter> deleters[] = {
        {"the deleter reads the late copy with its deletion", Deleter::readsBoth},
        {"the deleter read its deletion before the late copy came", Deleter::readTheDeletionBefore}};
    const QString tombstones = QString::fromLatin1(CloudRows::TombstoneRow::table);
    // A round of the computer whose read of the deletion log came before the
    // latest deletions reached it: the next round reads them.
    const auto roundNotReadingDeletions = [&](Computer& computer) {
        // A missing mark is kept apart from a present one, because value() on a missing key gives
        // an invalid date. Writing that back would leave an entry where there was none.
        const std::optional<QDateTime> before = computer.marks.received.contains(tombstones)
                                                    ? std::optional(computer.marks.received.value(tombstones))
                                                    : std::nullopt;
        CloudStore::Marks marks = computer.marks;
        // With the mark a year ahead, no deletion in the account is newer than it, so the round
        // reads none. The marks of the other tables are untouched and their rows arrive as usual.
        marks.received.insert(tombstones, QDateTime::currentDateTimeUtc().addYears(1));
        computer.keepMarks(marks);
        round(computer);
        // The marks are read again because the round may have moved those of the other tables.
        // Putting back the copy from before the round would undo that; only the deletion log's
        // mark is restored.
        marks = computer.marks;
        if (before)
            marks.received.insert(tombstones, *before);
        else
            marks.received.remove(tombstones);
        computer.keepMarks(marks);
    };
    for (const auto& [name, deleter] : deleters) {
        SCOPED_TRACE(name);
        emptyAccount();
        Computer here;
        Computer there;
        const QUuid taskID = addTask(here, u"Glaze"_s)->id();
        round(here);
        round(there);

        // The edit is made first and the deletion later, so by date the deletion is the newer
        // change even though the edit reaches the account after it.
        fetchWithId<ProjectTask>(taskID, *there.bench)->setTitle(u"Fired"_s);
        ASSERT_TRUE(saveBench(*there.bench));
        waitForTheClockToMove();
        TaskDeletion::remove(*fetchWithId<ProjectTask>(taskID, *here.bench), *here.bench, nullptr);
        round(here);
        // The extra round lets the deleter read its own deletion back from the account, so a later
        // round has no reason to read it once more.
        if (deleter == Deleter::readTheDeletionBefore)
            round(here);
        // The editor sends "Fired" without having read the deletion, which puts the row back into
        // an account that had already dropped it.
        roundNotReadingDeletions(there);
        // Checks that the conflict really came about. Without the late copy in the account, the
        // final checks would pass with nothing tested.
        ASSERT_TRUE(std::ranges::any_of(accountRows().tasks, [&](const auto& row) { return row.id == taskID; }))
            << "the late copy did not reach the account";
        if (deleter == Deleter::readTheDeletionBefore) {
            // The deleter takes in the late copy alone, and the task stands on its bench again.
            // The assertion below proves it, so the later rounds have something to remove.
            roundNotReadingDeletions(here);
            ASSERT_NE(fetchWithId<ProjectTask>(taskID, *here.bench), nullptr) << "the deleter did not read the late copy";
        }
        // Each computer gets two rounds, as what one removes from the account in its round is seen
        // by the other only in that one's next round.
        for (int heal = 0; heal < 2; ++heal) {
            round(there);
            round(here);
        }

        EXPECT_FALSE(std::ranges::any_of(accountRows().tasks, [&](const auto& row) { return row.id == taskID; }));
        for (const Computer* computer : {&here, &there})
            EXPECT_EQ(fetchWithId<ProjectTask>(taskID, *computer->bench), nullptr)
                << (computer == &here ? "the deleter" : "the editor");
        expectAlike({&here, &there});
    }
}

// A third computer that read the projects before a rename reached the
// account, and the renamed project's changed entry after, does not send
// that entry back with the name it still holds; and two copies of one time
// with different text end as one on every computer.
TEST_F(EditsElsewhere, ATimeEntrysProjectNameEndsAlikeOnThreeComputers)
{
    Computer owner;
    Computer second;
    Computer third;
    Project* kiln = addProject(owner, u"Kiln"_s);
    TimeEntry* entry = logTime(owner, kiln, u"firing"_s);
    ASSERT_TRUE(saveBench(*owner.bench));
    const QUuid entryID = entry->id();
    // All three start with Kiln and its entry, sent by the owner, which has to go first.
    for (Computer* computer : {&owner, &second, &third})
        round(*computer);

    kiln->setName(u"Kiln II"_s);
    // The entry needs a change of its own besides the project's rename, so that the third computer
    // has a newer entry to pull while its copy of the project is still the old one.
    entry->setNote(u"second firing"_s);
    ASSERT_TRUE(saveBench(*owner.bench));
    round(owner);
    // The third computer's read of the projects came before the owner's push.
    const QString projects = QString::fromLatin1(CloudRows::ProjectRow::table);
    // The true mark is kept to be put back after the round. Left a year ahead, it would keep the
    // third computer from reading the rename at all.
    const QDateTime projectsMark = third.marks.received.value(projects);
    const auto setProjectsMark = [&third, &projects](const QDateTime& mark) {
        CloudStore::Marks marks = third.marks;
        marks.received.insert(projects, mark);
        third.keepMarks(marks);
    };
    // No project is newer than this mark, so the third computer's round brings the changed entry
    // but not the rename. It then holds an entry named "Kiln II" next to a project still called
    // "Kiln".
    setProjectsMark(QDateTime::currentDateTimeUtc().addYears(1));
    round(third);
    setProjectsMark(projectsMark);
    const auto sent = [&] {
        const CloudRows::Batch account = accountRows();
        const auto row = std::ranges::find(account.timeEntries, entryID, &CloudRows::TimeEntryRow::id);
        // A missing row gives an empty string, so the comparison fails with a readable message and
        // the end iterator is never dereferenced.
        return row == account.timeEntries.end() ? QString() : row->project_name;
    };
    EXPECT_EQ(sent(), u"Kiln II"_s) << "the third computer sent the entry back with its old name";
    // The owner comes last, so it would also pick up anything the other two wrongly sent back.
    for (Computer* computer : {&second, &third, &owner})
        round(*computer);
    expectAlike({&owner, &second, &third});

    // A computer of an earlier version sent the entry again, unchanged but
    // with other text.
    sql("update tavrbench.time_entries set project_name = 'Kiln (old copy)'");
    for (Computer* computer : {&owner, &second, &third})
        round(*computer);
    // In a tie the account's text stays, though the project is called "Kiln II" on the computers.
    // A computer that kept pushing its own text would make the copies change back and forth.
    EXPECT_EQ(sent(), u"Kiln (old copy)"_s);
    expectAlike({&owner, &second, &third});
}

// A value cleared on one computer is cleared on the other: the account
// keeps whatever column a push leaves out.
TEST_F(EditsElsewhere, AValueClearedOnOneComputerIsClearedEverywhere)
{
    Computer here;
    Computer there;
    Project* kiln = addProject(here, u"Kiln"_s);
    // The task starts with a due date of at(3), the value that is cleared further down.
    auto* task = here.bench->insert(ModelObject::make<ProjectTask>(u"Glaze"_s, QString(), TaskColumn::todo, Priority{},
                                                                   NextKind{}, at(3), at(1), 1.0));
    task->setProject(kiln);
    ASSERT_TRUE(saveBench(*here.bench));
    round(here);
    round(there);
    // Makes sure the date reached the other computer. Otherwise its absence at the end would prove
    // nothing, as it might never have been there.
    ASSERT_TRUE(fetchWithId<ProjectTask>(task->id(), *there.bench)->due());

    // An empty value has to travel as a change of its own. If the push merely left the column out,
    // the account would keep at(3) and hand it back.
    task->setDue(std::nullopt);
    ASSERT_TRUE(saveBench(*here.bench));
    round(here);
    round(there);
    EXPECT_FALSE(fetchWithId<ProjectTask>(task->id(), *there.bench)->due());
    expectAlike({&here, &there});
}

// An edit or a deletion made after seeing another computer's edit wins over
// it, also on a computer whose clock runs ten minutes behind: it is dated
// just after the version it was made on, and holds there, on the other
// computer and in the account.
TEST_F(EditsElsewhere, AChangeAfterAnEditWinsOnAClockThatRunsBehind)
{
    enum class Record { task, project, category };
    enum class Behind { secondEditor, firstEditor };
    enum class Then { edits, deletes };
    const std::pair<const char*, Then> thens[] = {{"renamed again", Then::edits}, {"deleted", Then::deletes}};
    // Ten minutes is far more than the test takes to run, so the slow clock stays behind the
    // other's stamps throughout.
    constexpr std::chrono::seconds behind{-600};
    const std::pair<const char*, Record> records[] = {
        {"a task's title", Record::task}, {"a project's name", Record::project}, {"a category's name", Record::category}};
    const std::pair<const char*, Behind> clocks[] = {{"the second editor's clock is behind", Behind::secondEditor},
                                                     {"the first editor's clock is behind", Behind::firstEditor}};
    const auto rename = [](Computer& computer, Record record, const QUuid& id, const QString& text) {
        switch (record) {
        case Record::task:
            return fetchWithId<ProjectTask>(id, *computer.bench)->setTitle(text);
        case Record::project:
            return fetchWithId<Project>(id, *computer.bench)->setName(text);
        case Record::category:
            return fetchWithId<Category>(id, *computer.bench)->setName(text);
        }
    };
    // Each case has at most one row per table, so the first one is the record in question.
    // value(0) on an empty list gives a default row, whose empty name is how a deleted record
    // shows up.
    const auto named = [](const CloudRows::Batch& rows, Record record) {
        switch (record) {
        case Record::task:
            return rows.tasks.value(0).title;
        case Record::project:
            return rows.projects.value(0).name;
        case Record::category:
            return rows.categories.value(0).name;
        }
        return QString();
    };

    // Removes the record straight from the bench and saves nothing; the deletion is saved by
    // saveOn with that computer's clock.
    const auto remove = [](Computer& computer, Record record, const QUuid& id) {
        switch (record) {
        case Record::task:
            return computer.bench->remove(fetchWithId<ProjectTask>(id, *computer.bench));
        case Record::project:
            return computer.bench->remove(fetchWithId<Project>(id, *computer.bench));
        case Record::category:
            return computer.bench->remove(fetchWithId<Category>(id, *computer.bench));
        }
    };

    for (const auto& [recordName, record] : records)
        for (const auto& [clockName, slow] : clocks)
            for (const auto& [thenName, then] : thens) {
                SCOPED_TRACE(std::string(recordName) + ", " + clockName + ", " + thenName);
                emptyAccount();
                // emptyAccount leaves the categories, and one from the case before would be read
                // as the first row by the lambda above.
                sql("delete from tavrbench.categories");
                Computer first;
                Computer second;
                // Exactly one of the two computers is slow in each case; the other gets a skew of
                // zero.
                const std::chrono::seconds firstSkew = slow == Behind::firstEditor ? behind : std::chrono::seconds{};
                const std::chrono::seconds secondSkew = slow == Behind::secondEditor ? behind : std::chrono::seconds{};
                // The round and the save of one computer must be given the same skew, or it would
                // stamp its edits by one clock and sync by another.
                const auto roundOf = [&](Computer& computer, std::chrono::seconds skew) {
                    const auto result = syncRound(*computer.bench, computer.marks, computer.device, skew);
                    ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
                };
                const auto saveOn = [](Computer& computer, std::chrono::seconds skew) {
                    // With a skew of -600 seconds, a save at 12:00 is made as if at 11:50.
                    ASSERT_TRUE(saveBench(*computer.bench, QDateTime::currentDateTimeUtc().addSecs(skew.count())));
                };

                // One category, one project in it and one task in that project serve all three
                // record kinds; the case picks which id is changed.
                auto* category =
                    first.bench->insert(ModelObject::make<Category>(u"Clay"_s, 0, 0, Category::GitHubLinks::no));
                Project* kiln = addProject(first, u"Kiln"_s);
                kiln->setCategory(category);
                auto* task = first.bench->insert(ModelObject::make<ProjectTask>(
                    u"Glaze"_s, QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt, at(1), 1.0));
                task->setProject(kiln);
                saveOn(first, firstSkew);
                const QUuid id = record == Record::task      ? task->id()
                                 : record == Record::project ? kiln->id()
                                                             : category->id();
                roundOf(first, firstSkew);
                roundOf(second, secondSkew);

                rename(first, record, id, u"First"_s);
                saveOn(first, firstSkew);
                roundOf(first, firstSkew);
                // The second computer has now read "First", so its next change is made with that
                // version in view and is no blind conflict.
                roundOf(second, secondSkew);
                // Say "First" is stamped 12:00:00 and the second computer's clock is behind. Its
                // next save reads about 11:50, which by date alone would lose; dated just after
                // 12:00:00, it wins.
                waitForTheClockToMove();
                if (then == Then::edits)
                    rename(second, record, id, u"Second"_s);
                else
                    remove(second, record, id);
                saveOn(second, secondSkew);
                roundOf(second, secondSkew);
                roundOf(first, firstSkew);

                // A deletion is expected as an empty name, matching what the lookup gives when the
                // table has no row.
                const std::string expected = then == Then::edits ? "Second" : "";
                const CloudRows::Batch account = accountRows();
                EXPECT_EQ(named(account, record).toStdString(), expected);
                // Both benches are read through the same row form as the account, so one lookup
                // serves all three places.
                EXPECT_EQ(named(CloudStore::allRows(*first.bench), record).toStdString(), expected);
                EXPECT_EQ(named(CloudStore::allRows(*second.bench), record).toStdString(), expected);
                expectAlike({&first, &second});
            }
}

} // namespace
