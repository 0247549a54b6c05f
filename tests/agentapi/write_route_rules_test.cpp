// The rules every write route keeps: a refused request changes nothing and
// records nothing; a request that would change nothing answers 200, saves
// nothing and records nothing; every recorded change is taken back exactly by
// POST undo.

#include "bench_routes.h"

#include "platform/store/store_health.h"
#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

// One row of the refusal table. The rows below fill it by position, so a new or reordered field
// means touching every row. Each row is sent once, on a bench of its own, by the single test of
// RefusedWrite.
struct Refusal {
    // Not read by the tests themselves; it is there to label the case. GoogleTest requires
    // parameterized test names to be unique within the suite and made of ASCII letters, digits and
    // underscores, so no spaces or dashes here.
    std::string name;
    QString method;
    // Passed through withIds() before sending, so a name in braces such as {glaze} stands where
    // the task's id belongs in the address.
    QString path;
    // The text to send, also passed through withIds(). Rows write it as raw literals, so a \n
    // inside one stays two characters in C++ and becomes a newline only when the JSON is read. It
    // need not be JSON at all: one row sends a bare x.
    QString body;
    // In these rows 400 marks a request that is malformed, incomplete or out of range, 404 a name
    // or id that matches nothing, 413 text over a length limit, 409 new minutes for an entry whose
    // clock still runs, and 403 a project backed by a repository.
    int status;
    // The full sentence, compared exactly. Where it quotes the request, the quoting differs by
    // route: the project ' Mill' comes back with its leading blank, while the category ' Art '
    // comes back trimmed as 'Art'.
    QString error;
};

// Joins the bench and its request helpers to one table row. GoogleTest builds a new fixture object
// for each row, so a case doesn't depend on the rows before it.
class RefusedWrite : public BenchRoutes, public testing::WithParamInterface<Refusal> {};

// Sends the row's request once and checks the answer first, then three separate places where a
// refused write could leave a trace: the dump, the context's pending edits and the change log.
TEST_P(RefusedWrite, AnswersWithItsSentenceAndChangesNothing)
{
    // Must be taken before the request goes out; it is the only record of what the bench looked
    // like untouched.
    const QStringList before = dump();
    const HTTPResponse response = send(GetParam().method, withIds(GetParam().path), withIds(GetParam().body).toUtf8());
    EXPECT_EQ(response.status, GetParam().status) << response.body.constData();
    // Compared as std::string so that a mismatch prints as readable text in the test output.
    EXPECT_EQ(error(response).toStdString(), GetParam().error.toStdString());
    EXPECT_EQ(dump(), before);
    // A handler that edits first and checks afterwards could leave an unsaved edit pending in the
    // context. That is asked here directly instead of being left to the dump comparison.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(changes.changes().isEmpty());
}

// 16 × 1024 + 1 characters, one past the 16 KB cap. An ASCII letter takes one byte in UTF-8, so
// the text is one over whether the limit counts characters or bytes.
const QString tooLong = QString(16385, u'x');

// Rows sit close to the edge of each rule. 1441 minutes is one more than the 24 × 60 in a day, and
// 24:00 and 9:60 each break one half of a time of day. EntryIntoTheFuture moves a one-hour entry
// to 10:30 today, so it would end at 11:30, later than the bench's present. A value of the wrong
// JSON type, such as repeatsEvery given as "2", gets the same sentence as a body that is no
// object. Matching is strict for column, priority and stage: capitals are refused.
INSTANTIATE_TEST_SUITE_P(
    WriteRoutes, RefusedWrite,
    testing::Values(
        // Task edits.
        Refusal{"UpdateBodyNotAnObject", "PATCH", "/v1/tasks/{glaze}", "[]", 400,
                "Expected a JSON object with the fields to change."},
        Refusal{"UpdateRepeatGivenAsText", "PATCH", "/v1/tasks/{glaze}", R"({"repeatsEvery":"2"})", 400,
                "Expected a JSON object with the fields to change."},
        Refusal{"UpdateWithoutTask", "POST", "/v1/tasks/update", R"({"title":"x"})", 400,
                "A task is needed: its id from list_tasks, or its title."},
        Refusal{"UpdateUnknownTitle", "POST", "/v1/tasks/update", R"({"task":"Polish","title":"x"})", 404,
                "No task called 'Polish'. list_tasks has a project's tasks and their ids."},
        Refusal{"UpdateBlankTitle", "PATCH", "/v1/tasks/{glaze}", R"({"title":" \n "})", 400, "A task needs a title."},
        Refusal{"UpdateTitleOf501", "PATCH", "/v1/tasks/{glaze}", R"({"title":")" + QString(501, u'é') + R"("})", 413,
                "That title is too long \u2014 put the rest in the note."},
        Refusal{"UpdatePriorityInCapitals", "PATCH", "/v1/tasks/{glaze}", R"({"priority":"High"})", 400,
                "Priority must be high, medium or low."},
        Refusal{"UpdateKindReview", "PATCH", "/v1/tasks/{glaze}", R"({"kind":"review"})", 400,
                "Kind must be do, decide, dated or blocked."},
        Refusal{"UpdateDueWithDots", "PATCH", "/v1/tasks/{glaze}", R"({"due":"2026.03.09"})", 400,
                "Due must be YYYY-MM-DD, today or tomorrow \u2014 or empty to clear it."},
        Refusal{"UpdateDueOutsideTheCalendar", "PATCH", "/v1/tasks/{glaze}", R"({"due":"2026-02-30"})", 400,
                "Due must be YYYY-MM-DD, today or tomorrow \u2014 or empty to clear it."},
        Refusal{"UpdateRepeatOf3661", "PATCH", "/v1/tasks/{glaze}", R"({"repeatsEvery":3661})", 400,
                "repeatsEvery is a number of days, or 0 to stop it repeating."},
        Refusal{"UpdateNegativeRepeat", "PATCH", "/v1/tasks/{glaze}", R"({"repeatsEvery":-1})", 400,
                "repeatsEvery is a number of days, or 0 to stop it repeating."},
        Refusal{"UpdateColumnInCapitals", "PATCH", "/v1/tasks/{glaze}", R"({"column":"Done"})", 400,
                "Column must be one of todo, doing, review, done."},
        Refusal{"UpdateNoteOver16K", "PATCH", "/v1/tasks/{glaze}", R"({"newNote":")" + tooLong + R"("})", 413,
                "Notes and details are capped at 16 KB. Put the long part in a file and link to it."},
        Refusal{"UpdateNothing", "PATCH", "/v1/tasks/{glaze}", "{}", 400,
                "Nothing to change: give a title, note, addToNote, priority, kind, due or repeatsEvery."},
        Refusal{"UpdateOnlyBranch", "PATCH", "/v1/tasks/{glaze}", R"({"branch":"x"})", 400,
                "Nothing to change: give a title, note, addToNote, priority, kind, due or repeatsEvery."},
        Refusal{"UpdateBlankLine", "PATCH", "/v1/tasks/{glaze}", R"({"addToNote":"   "})", 400,
                "Nothing to change: give a title, note, addToNote, priority, kind, due or repeatsEvery."},
        // Moves and plans.
        Refusal{"MoveWithoutTask", "POST", "/v1/tasks/move", R"({"column":"done"})", 400,
                "Expected a JSON object with a task, and a column, a project or both."},
        Refusal{"MoveToUnknownColumn", "POST", "/v1/tasks/move", R"({"task":"Glaze","column":"later"})", 400,
                "Column must be one of todo, doing, review, done."},
        Refusal{"MoveToUnknownProject", "POST", "/v1/tasks/move", R"({"task":"Glaze","project":" Mill"})", 404,
                "No project matched ' Mill'. list_projects has them."},
        Refusal{"MoveToItsOwnProject", "POST", "/v1/tasks/move", R"({"task":"Glaze","project":"kiln"})", 400,
                "Nothing to move to: give a column, a project, or a position."},
        Refusal{"MoveToUnknownPosition", "POST", "/v1/tasks/move", R"({"task":"Glaze","position":" top"})", 400,
                "position is top or end."},
        Refusal{"PlanWithoutDay", "POST", "/v1/tasks/plan", R"({"task":"Glaze"})", 400,
                "A day is needed: YYYY-MM-DD, today or tomorrow."},
        Refusal{"PlanOnNoDay", "POST", "/v1/tasks/plan", R"({"task":"Glaze","day":"soon"})", 400,
                "A day is needed: YYYY-MM-DD, today or tomorrow."},
        Refusal{"PlanAboveATaskNotOnThatDay", "POST", "/v1/tasks/plan",
                R"({"task":"Fire","day":"2026-03-03","before":"Glaze"})", 400,
                "\u201CGlaze\u201D isn't on that day, so nothing can go above it."},
        Refusal{"PlanKeepingDaysAsText", "POST", "/v1/tasks/plan",
                R"({"task":"Glaze","day":"today","keepOtherDays":"yes"})", 400,
                "Expected a JSON object with a task and a day."},
        Refusal{"UnplanOnNoDay", "POST", "/v1/tasks/unplan", R"({"task":"Glaze","day":"2026/03/02"})", 400,
                "A day is YYYY-MM-DD, today or tomorrow."},
        Refusal{"UnplanWithoutTask", "POST", "/v1/tasks/unplan", "{}", 400,
                "Expected a JSON object with a task, and a day or none for every day."},
        // The clock.
        Refusal{"StartNotJSON", "POST", "/v1/timer/start", "x", 400,
                "Expected a JSON object with a project or a task."},
        Refusal{"StartOnNothing", "POST", "/v1/timer/start", R"({"project":""})", 400, "Give a project or a task."},
        Refusal{"StartOnBlankTask", "POST", "/v1/timer/start", R"({"task":" ","project":"Kiln"})", 400,
                "A task is needed: its id from list_tasks, or its title."},
        Refusal{"StartOnUnknownProject", "POST", "/v1/timer/start", R"({"project":"Mill"})", 404,
                "No project matched 'Mill'. list_projects has them."},
        Refusal{"LogWithoutMinutes", "POST", "/v1/time", R"({"project":"Kiln"})", 400,
                "Expected a JSON object with a project or a task, and minutes."},
        Refusal{"LogMinutesAsText", "POST", "/v1/time", R"({"project":"Kiln","minutes":"30"})", 400,
                "Expected a JSON object with a project or a task, and minutes."},
        Refusal{"LogNoMinutes", "POST", "/v1/time", R"({"project":"Kiln","minutes":0})", 400,
                "minutes must be more than 0 and no more than a day."},
        Refusal{"LogNegativeMinutes", "POST", "/v1/time", R"({"project":"Kiln","minutes":-5})", 400,
                "minutes must be more than 0 and no more than a day."},
        Refusal{"LogMoreThanADay", "POST", "/v1/time", R"({"project":"Kiln","minutes":1441})", 400,
                "minutes must be more than 0 and no more than a day."},
        Refusal{"LogNoteOver16K", "POST", "/v1/time", R"({"project":"Kiln","minutes":5,"note":")" + tooLong + R"("})",
                413, "Notes and details are capped at 16 KB. Put the long part in a file and link to it."},
        Refusal{"LogOnNoDay", "POST", "/v1/time", R"({"project":"Kiln","minutes":5,"day":"today\n"})", 400,
                "day is YYYY-MM-DD, today or tomorrow."},
        Refusal{"LogAtHourOnly", "POST", "/v1/time", R"({"project":"Kiln","minutes":5,"day":"yesterday","at":"9"})",
                400, "at is a time of day, HH:MM."},
        Refusal{"LogAtWithDot", "POST", "/v1/time", R"({"project":"Kiln","minutes":5,"day":"yesterday","at":"9.30"})",
                400, "at is a time of day, HH:MM."},
        Refusal{"LogAtWithSeconds", "POST", "/v1/time",
                R"({"project":"Kiln","minutes":5,"day":"yesterday","at":"9:30:00"})", 400,
                "at is a time of day, HH:MM."},
        Refusal{"LogAtMidnightAsTwentyFour", "POST", "/v1/time",
                R"({"project":"Kiln","minutes":5,"day":"yesterday","at":"24:00"})", 400, "at is a time of day, HH:MM."},
        Refusal{"LogAtSixtyMinutes", "POST", "/v1/time",
                R"({"project":"Kiln","minutes":5,"day":"yesterday","at":"9:60"})", 400, "at is a time of day, HH:MM."},
        Refusal{"LogLaterToday", "POST", "/v1/time", R"({"project":"Kiln","minutes":30,"at":"12:00"})", 400,
                "That time hasn't happened yet. Start the clock instead."},
        // The time log.
        Refusal{"EntryUpdateWithoutEntry", "POST", "/v1/time/update", R"({"note":"x"})", 400,
                "Expected a JSON object with an entry and what to change."},
        Refusal{"EntryNamedByNoId", "POST", "/v1/time/update", R"({"entry":"kiln work","note":"x"})", 400,
                "An entry is named by its id, from list_time."},
        Refusal{"EntryUnknown", "POST", "/v1/time/update",
                R"({"entry":"6F9619FF-8B86-D011-B42D-00C04FC964FF","note":"x"})", 404, "No time entry with that id."},
        Refusal{"EntryRunningGetsNewLength", "POST", "/v1/time/update", R"({"entry":"{ticking}","minutes":30})", 409,
                "That entry's clock is still running. Stop it first, then change its time."},
        Refusal{"EntryLongerThanADay", "POST", "/v1/time/update", R"({"entry":"{logged}","minutes":1441})", 400,
                "minutes must be more than 0 and no more than a day."},
        Refusal{"EntryNoteOver16K", "POST", "/v1/time/update", R"({"entry":"{logged}","note":")" + tooLong + R"("})",
                413, "Notes and details are capped at 16 KB. Put the long part in a file and link to it."},
        Refusal{"EntryChargedToNothing", "POST", "/v1/time/update", R"({"entry":"{logged}","project":""})", 400,
                "Give a project or a task."},
        Refusal{"EntryOnNoDay", "POST", "/v1/time/update", R"({"entry":"{logged}","day":"someday"})", 400,
                "day is YYYY-MM-DD, today or yesterday."},
        Refusal{"EntryAtNoTime", "POST", "/v1/time/update", R"({"entry":"{logged}","at":"noon"})", 400,
                "at is a time of day, HH:MM."},
        Refusal{"EntryIntoTheFuture", "POST", "/v1/time/update", R"({"entry":"{logged}","day":"today","at":"10:30"})",
                400, "That would end in the future."},
        Refusal{"EntryDeleteWithoutEntry", "POST", "/v1/time/delete", R"({"entry":5})", 400,
                "Expected a JSON object with an entry."},
        // Projects and deletions.
        Refusal{"ProjectUpdateWithoutProject", "POST", "/v1/projects/update", R"({"name":"x"})", 400,
                "Expected a JSON object with a project and what to change."},
        Refusal{"ProjectUpdateUnknown", "POST", "/v1/projects/update", R"({"project":"Mill","name":"x"})", 404,
                "No project matched 'Mill'. list_projects has them."},
        Refusal{"ProjectBlankName", "POST", "/v1/projects/update", R"({"project":"Kiln","name":"\n "})", 400,
                "A project needs a name."},
        Refusal{"ProjectNameOf501", "POST", "/v1/projects/update",
                R"({"project":"Kiln","name":")" + QString(501, u'n') + R"("})", 413, "That name is too long."},
        Refusal{"ProjectDetailOver16K", "POST", "/v1/projects/update",
                R"({"project":"Kiln","detail":")" + tooLong + R"("})", 413,
                "Notes and details are capped at 16 KB. Put the long part in a file and link to it."},
        Refusal{"ProjectUnknownCategory", "POST", "/v1/projects/update", R"({"project":"Kiln","category":" Art "})",
                404, "No category called 'Art'. list_categories has them."},
        Refusal{"ProjectStageDone", "POST", "/v1/projects/update", R"({"project":"Kiln","stage":"done"})", 400,
                "Stage must be idea, planning, building or ongoing. To finish a project, use complete_project."},
        Refusal{"ProjectStageInCapitals", "POST", "/v1/projects/update", R"({"project":"Kiln","stage":"Building"})",
                400, "Stage must be idea, planning, building or ongoing. To finish a project, use complete_project."},
        Refusal{"ProjectUpdateNothing", "POST", "/v1/projects/update", R"({"project":"Kiln"})", 400,
                "Nothing to change: give a name, detail, category or stage."},
        Refusal{"CompleteWithoutProject", "POST", "/v1/projects/complete", "{}", 400,
                "Expected a JSON object with a project."},
        Refusal{"CompleteNoteOver16K", "POST", "/v1/projects/complete",
                R"({"project":"Kiln","closingNote":")" + tooLong + R"("})", 413,
                "Notes and details are capped at 16 KB. Put the long part in a file and link to it."},
        Refusal{"DeleteProjectWithoutProject", "POST", "/v1/projects/delete", "null", 400,
                "Expected a JSON object with a project."},
        Refusal{"DeleteProjectBlank", "POST", "/v1/projects/delete", R"({"project":" "})", 400,
                "A project is needed: its id or its name."},
        Refusal{"DeleteProjectBackedByARepository", "POST", "/v1/projects/delete", R"({"project":"Forge"})", 403,
                "Forge is backed by brindle/forge. Deleting it takes it out of Tavrin on the server as well, which "
                "can't be undone from here \u2014 so that one is the person's to delete, from the project's window."},
        Refusal{"DeleteTaskWithoutTask", "POST", "/v1/tasks/delete", R"({"title":"Glaze"})", 400,
                "Expected a JSON object with a task."}),
    CaseName());

// Each request here is also faulty in itself: the body is not JSON and one query has from=x. A
// handler that read the request before looking for the clock would answer with a complaint about
// the input, so the 503 proves the order of the two checks.
TEST_F(BenchRoutes, ClockRoutesWithoutAClockAnswer503BeforeReadingTheRequest)
{
    // Set before the first request, so that every route in the loop is asked while there is no
    // clock.
    withClock = false;
    const QStringList before = dump();
    // Only the first pair names its type. The braces after it convert to that same pair of const
    // char pointers, which is why strings of different lengths can share the list.
    for (const auto& [method, path] : {std::pair{"GET", "/v1/timer"},
                                       {"POST", "/v1/timer/start"},
                                       {"POST", "/v1/timer/stop"},
                                       {"POST", "/v1/time"},
                                       {"GET", "/v1/time?from=x"},
                                       {"POST", "/v1/time/update"},
                                       {"POST", "/v1/time/delete"}}) {
        const HTTPResponse response = send(QString::fromLatin1(method), QString::fromLatin1(path), "not json");
        EXPECT_EQ(response.status, 503) << path;
        // Compares the raw body and not just the error field, so extra fields or different spacing
        // would fail as well.
        EXPECT_EQ(response.body, R"({"error":"The clock isn't available."})") << path;
    }
    // One comparison after the loop covers all the requests together; if it fails, it doesn't tell
    // which route wrote.
    EXPECT_EQ(dump(), before);
}

// Requests that are accepted but would change nothing.
struct NoOp {
    std::string name;
    // Holds the method and the address in one string, split at the space, as in "POST
    // /v1/tasks/move". The address itself must not contain a space, because only the part after
    // the last one is sent.
    QString path;
    QString body;
};

// Has the same shape as RefusedWrite but its own row type, since these rows share one expected
// answer and need no status or sentence.
class NoOpWrite : public BenchRoutes, public testing::WithParamInterface<NoOp> {};

// A handler that saved or logged without comparing old and new values would still answer 200 here.
// The checks on the dump and the change log are what tell a real no-op from a write of equal
// values.
TEST_P(NoOpWrite, Answers200AndSavesAndRecordsNothing)
{
    const QStringList before = dump();
    // Anything that doesn't start with "PATCH " goes out as POST, so a row can use these two
    // methods and no other. section() with -1 picks the text after the last space: "PATCH
    // /v1/tasks/{glaze}" gives "/v1/tasks/{glaze}", whose id is then filled in.
    const HTTPResponse response = send(GetParam().path.startsWith(u"PATCH "_s) ? u"PATCH"_s : u"POST"_s,
                                       withIds(GetParam().path.section(u' ', -1)), withIds(GetParam().body).toUtf8());
    EXPECT_EQ(response.status, 200) << response.body.constData();
    // Guards against an answer that carries a complaint under a 200 status.
    EXPECT_FALSE(object(response).contains(u"error"_s)) << response.body.constData();
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(context->hasChanges());
    // An entry here would give the caller an undo step that takes nothing back, and it would stand
    // in front of the last real change.
    EXPECT_TRUE(changes.changes().isEmpty());
}

// Each row repeats what the bench already holds, so it leans on the bench's contents: Glaze is
// planned on 2026-03-02, Fire on no day, the clock runs on Loom, and the logged entry is 60
// minutes from 09:00 with the note "kiln work". Changing any of these turns the row into a real
// write. Several rows add blanks, as in " Glaze " or "kiln work\n", and so require trimming before
// the comparison. A blank category means none, which is already true of Kiln.
INSTANTIATE_TEST_SUITE_P(
    WriteRoutes, NoOpWrite,
    testing::Values(NoOp{"SameTitle", "PATCH /v1/tasks/{glaze}", R"({"title":" Glaze "})"},
                    NoOp{"NoRepeatOnATaskThatDoesNotRepeat", "PATCH /v1/tasks/{glaze}", R"({"repeatsEvery":0})"},
                    NoOp{"ItsOwnColumn", "POST /v1/tasks/update", R"({"task":"glaze","column":"todo"})"},
                    NoOp{"MoveToWhereItIs", "POST /v1/tasks/move", R"({"task":"Sweep","column":"todo"})"},
                    NoOp{"MoveAboveItself", "POST /v1/tasks/move", R"({"task":"Glaze","before":"Glaze"})"},
                    NoOp{"PlanWhereItIs", "POST /v1/tasks/plan", R"({"task":"Glaze","day":"2026-03-02"})"},
                    NoOp{"UnplanADayItIsNotOn", "POST /v1/tasks/unplan", R"({"task":"Glaze","day":"today"})"},
                    NoOp{"UnplanATaskOnNoDay", "POST /v1/tasks/unplan", R"({"task":"Fire"})"},
                    NoOp{"StartWhatRuns", "POST /v1/timer/start", R"({"project":"Loom"})"},
                    NoOp{"EntryNamedOnly", "POST /v1/time/update", R"({"entry":" {logged} "})"},
                    NoOp{"EntrySameNote", "POST /v1/time/update", R"({"entry":"{logged}","note":"kiln work\n"})"},
                    NoOp{"EntrySameTime", "POST /v1/time/update", R"({"entry":"{logged}","at":"09:00","minutes":60})"},
                    NoOp{"EntrySameProject", "POST /v1/time/update", R"({"entry":"{logged}","project":"Kiln"})"},
                    NoOp{"ProjectSameName", "POST /v1/projects/update", R"({"project":"Kiln","name":"Kiln"})"},
                    NoOp{"ProjectOutOfNoCategory", "POST /v1/projects/update", R"({"project":"Kiln","category":" "})"},
                    NoOp{"ProjectSameStage", "POST /v1/projects/update", R"({"project":"Loom","stage":"ongoing"})"}),
    CaseName());

// These no-ops need a state the bench doesn't start in, an idle clock and a finished project, so
// two real writes come first and the table above can't hold them.
TEST_F(BenchRoutes, StoppingAnIdleClockAndRefinishingWithTheSameNoteChangeNothing)
{
    // The bench starts with Loom's clock running, so this first stop is a real change. ASSERT ends
    // the test if it fails, because the repeats below would then prove nothing.
    ASSERT_EQ(post(u"/v1/timer/stop"_s).status, 200);
    ASSERT_EQ(post(u"/v1/projects/complete"_s, R"({"project":"Kiln","closingNote":"fired"})").status, 200);
    // The two writes above have left their own records, so the test compares the count with this
    // one instead of expecting an empty log.
    const qsizetype recorded = changes.changes().size();
    const QStringList before = dump();

    EXPECT_EQ(post(u"/v1/timer/stop"_s).status, 200);
    // The note is trimmed before it is compared, so " fired " equals the stored "fired".
    EXPECT_EQ(post(u"/v1/projects/complete"_s, R"({"project":"Kiln","closingNote":" fired "})").status, 200);
    // Leaving closingNote out keeps the note already there; if it were taken as an empty note, the
    // dump would differ.
    EXPECT_EQ(post(u"/v1/projects/complete"_s, R"({"project":"Kiln"})").status, 200);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(changes.changes().size(), recorded);
}

// Writes that change the bench, each taken back by the caller's undo.
struct Write {
    std::string name;
    QString path;
    // May be empty, as it is for stopping the clock, which takes no fields.
    QString body;
    // Checked in two places: against the summary in the change log and against the undone field
    // that the undo answers with. One wording has to serve both.
    QString summary;
};

// Three tests run over each row, so a new row has to suit them all: it must really change the
// bench, leave exactly one record, be undoable, and succeed when sent again after a refusal.
class RevertedWrite : public BenchRoutes, public testing::WithParamInterface<Write> {
protected:
    // Sends the row's request under a client name, which the record keeps and undo() is later
    // matched against. Sharing it between the tests also means that a retry sends the very same
    // request.
    HTTPResponse sendWrite()
    {
        return send(GetParam().path.startsWith(u"PATCH "_s) ? u"PATCH"_s : u"POST"_s,
                    withIds(GetParam().path.section(u' ', -1)), withIds(GetParam().body).toUtf8(), u"claude"_s);
    }
};

// Follows one write through its whole life: saved and recorded, out of reach for another client,
// undone by its own client, and then no longer there to undo.
TEST_P(RevertedWrite, UndoPutsTheBenchBackExactly)
{
    const QStringList before = dump();
    const HTTPResponse response = sendWrite();
    ASSERT_EQ(response.status, 200) << response.body.constData();
    EXPECT_FALSE(context->hasChanges()) << "the write is saved";
    // ASSERT and not EXPECT, because constFirst() on an empty list below is undefined.
    ASSERT_EQ(changes.changes().size(), 1);
    EXPECT_EQ(changes.changes().constFirst().summary.toStdString(), GetParam().summary.toStdString());
    EXPECT_EQ(changes.changes().constFirst().client, u"claude"_s);
    // Without this, a row that changed nothing visible would pass the comparison after the undo
    // for free.
    EXPECT_NE(dump(), before);

    // No client name is given, so this asks as somebody else. It must come before the real undo,
    // while the record still exists; afterwards a 404 would say nothing about whose change it was.
    EXPECT_EQ(undo().status, 404) << "another client's change is not the caller's";
    const HTTPResponse undone = undo(u"claude"_s);
    EXPECT_EQ(undone.status, 200) << undone.body.constData();
    EXPECT_EQ(object(undone).value(u"undone"_s).toString(), GetParam().summary);
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(context->hasChanges()) << "the undo is saved";
    // The undo uses up the record and adds none of its own that this client could take back, so a
    // second undo doesn't redo the write.
    EXPECT_EQ(undo(u"claude"_s).status, 404);
}

// A write the store cannot keep is refused: the bench, the clock and the log
// stay as the store holds them, so the same write goes through unchanged once
// the store takes writes again.
TEST_P(RevertedWrite, AWriteTheStoreRefusesAnswers503AndChangesNothing)
{
    const QStringList before = dump();
    // Switched on only after the dump, so the write is the first request to meet the refusing
    // store.
    storeFault.setReadOnly(true);
    const HTTPResponse refused = sendWrite();
    EXPECT_EQ(refused.status, 503) << refused.body.constData();
    // Only the start is compared: the fixed sentence followed by the message for a permission
    // error. Whatever detail comes after that is left open.
    EXPECT_TRUE(error(refused).startsWith(u"The change was not saved, so nothing changed. "_s +
                                          StoreError(StoreError::Kind::permission, QString()).message()))
        << error(refused).toStdString();
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(changes.changes().isEmpty());
    // With no record kept, the client has nothing to take back. A record left by the refused write
    // would let undo reverse a change that never happened.
    EXPECT_EQ(undo(u"claude"_s).status, 404);
    // The refusal has to show in the shared store health too, and the write that succeeds further
    // down has to clear it again.
    EXPECT_TRUE(StoreHealth::shared().failure());

    storeFault.setReadOnly(false);
    // The retry would expose a half-applied first attempt. For EntryDeleted, an entry already gone
    // from the bench would answer 404 here instead of 200.
    const HTTPResponse kept = sendWrite();
    ASSERT_EQ(kept.status, 200) << kept.body.constData();
    // Exactly one record for two attempts: the refused one left nothing behind.
    ASSERT_EQ(changes.changes().size(), 1);
    EXPECT_EQ(changes.changes().constFirst().summary.toStdString(), GetParam().summary.toStdString());
    EXPECT_FALSE(StoreHealth::shared().failure());
}

// The undo is itself a write that can be refused. The record may be dropped only once the reverted
// state is saved; otherwise the later undo would find nothing and answer 404.
TEST_P(RevertedWrite, AnUndoTheStoreRefusesLeavesTheChangeToUndoLater)
{
    const QStringList before = dump();
    ASSERT_EQ(sendWrite().status, 200);
    // The state to hold while the store refuses is the written one, not the original, so it needs
    // a second dump.
    const QStringList written = dump();
    // Has to follow the write above, which needs a store that still accepts changes.
    storeFault.setReadOnly(true);
    const HTTPResponse refused = undo(u"claude"_s);
    EXPECT_EQ(refused.status, 503) << refused.body.constData();
    // A revert applied to the bench but not saved would show here as the original state.
    EXPECT_EQ(dump(), written);
    EXPECT_FALSE(context->hasChanges());

    storeFault.setReadOnly(false);
    const HTTPResponse undone = undo(u"claude"_s);
    EXPECT_EQ(undone.status, 200) << undone.body.constData();
    EXPECT_EQ(dump(), before);
}

// The bench's today is Thursday, March 5, 2026, so tomorrow reads Fri, Mar 6 and yesterday Wed,
// Mar 4. Summaries follow their own rules: a retitled task goes by its old title, a renamed
// project by its new name, and a changed entry by its old length and project, "the 1 h on Kiln".
// Half a minute is logged as 1 min. When a task and a project are both given, the task decides:
// Fire starts the clock on Kiln though the request says Loom. Planning moves a task off its other
// days unless keepOtherDays is true.
INSTANTIATE_TEST_SUITE_P(
    WriteRoutes, RevertedWrite,
    testing::Values(
        Write{"TaskFields", "PATCH /v1/tasks/{glaze}", R"({"title":"Glaze bowls","priority":"high","due":"tomorrow"})",
              "changed the title, priority high, due Fri, Mar 6 on \u201CGlaze\u201D"},
        Write{"TaskNoteLine", "POST /v1/tasks/update", R"({"task":"glaze","addToNote":"use the blue"})",
              "added to the note on \u201CGlaze\u201D"},
        Write{"RepeatingTaskDone", "POST /v1/tasks/update", R"({"task":"Sweep","column":"done"})",
              "moved \u201CSweep\u201D to Done"},
        Write{"RepeatAndKind", "PATCH /v1/tasks/{fire}", R"({"repeatsEvery":1,"kind":"blocked"})",
              "changed kind blocked, repeats every 1 days on \u201CFire\u201D"},
        Write{"MoveToTop", "POST /v1/tasks/move", R"({"task":"Sweep","position":"TOP"})",
              "moved \u201CSweep\u201D to the top of To do"},
        Write{"MoveAbove", "POST /v1/tasks/move", R"({"task":"Sweep","before":"{glaze}"})",
              "moved \u201CSweep\u201D above \u201CGlaze\u201D in To do"},
        Write{"MoveToAnotherProject", "POST /v1/tasks/move", R"({"task":"Glaze","project":"loom"})",
              "moved \u201CGlaze\u201D to Loom"},
        Write{"MoveToAnotherProjectAndColumn", "POST /v1/tasks/move",
              R"({"task":"Glaze","project":"{kiln}","column":"doing"})", "moved \u201CGlaze\u201D to In progress"},
        Write{"PlanElsewhere", "POST /v1/tasks/plan", R"({"task":"Glaze","day":"Tomorrow "})",
              "planned \u201CGlaze\u201D for Fri, Mar 6, off Mon, Mar 2"},
        Write{"PlanAsWell", "POST /v1/tasks/plan", R"({"task":"Glaze","day":"2026-03-04","keepOtherDays":true})",
              "planned \u201CGlaze\u201D for Wed, Mar 4 as well"},
        Write{"PlanAboveAnother", "POST /v1/tasks/plan", R"({"task":"Fire","day":"2026-03-02","before":"Glaze"})",
              "planned \u201CFire\u201D for Mon, Mar 2"},
        Write{"Unplan", "POST /v1/tasks/unplan", R"({"task":"Glaze"})", "took \u201CGlaze\u201D off the week"},
        Write{"UnplanDay", "POST /v1/tasks/unplan", R"({"task":"Glaze","day":"2026-3-2"})",
              "took \u201CGlaze\u201D off Mon, Mar 2"},
        Write{"StartWhileAnotherRuns", "POST /v1/timer/start", R"({"task":"Fire","project":"Loom"})",
              "started the clock on Kiln for \u201CFire\u201D, stopping Loom"},
        Write{"Stop", "POST /v1/timer/stop", "", "stopped the clock on Loom after 1 h"},
        Write{"LogTime", "POST /v1/time", R"({"project":"Kiln","minutes":90,"day":"yesterday","note":" sanding "})",
              "logged 1 h 30 min on Kiln for Wed, Mar 4"},
        Write{"LogHalfAMinute", "POST /v1/time", R"({"task":"Warp","minutes":0.5})", "logged 1 min on Loom"},
        Write{"EntryMovedLongerNotedCharged", "POST /v1/time/update",
              R"({"entry":"{logged}","day":"2026-03-03","at":"14:15","minutes":90,"note":"glazing","task":"Glaze"})",
              "made it 1 h 30 min, changed its note, charged it to \u201CGlaze\u201D \u2014 the 1 h on Kiln"},
        Write{"EntryMoved", "POST /v1/time/update", R"({"entry":"{logged}","at":"8:00"})",
              "moved it \u2014 the 1 h on Kiln"},
        Write{"EntryCharged", "POST /v1/time/update", R"({"entry":"{logged}","project":"Loom"})",
              "charged it to Loom \u2014 the 1 h on Kiln"},
        Write{"EntryDeleted", "POST /v1/time/delete", R"({"entry":"{logged}"})",
              "deleted the 1 h on Kiln from the time log"},
        Write{"RunningEntryDeleted", "POST /v1/time/delete", R"({"entry":"{ticking}"})",
              "deleted the 1 h on Loom from the time log"},
        Write{"ProjectRenamedReopenedAndFiled", "POST /v1/projects/update",
              R"({"project":"Loom","name":" Loom two\n","stage":"planning","category":"design","detail":"warp"})",
              "renamed it from \u201CLoom\u201D, changed what it is, put it in Design, moved it to Planning on "
              "\u201CLoom two\u201D"},
        Write{"ProjectFinished", "POST /v1/projects/complete", R"({"project":"Kiln","closingNote":" fired "})",
              "finished \u201CKiln\u201D"},
        Write{"ProjectDeleted", "POST /v1/projects/delete", R"({"project":"loom"})",
              "deleted the project \u201CLoom\u201D and its task"},
        Write{"TaskDeleted", "POST /v1/tasks/delete", R"({"task":"Fire"})", "deleted \u201CFire\u201D from Kiln"}),
    CaseName());

} // namespace
