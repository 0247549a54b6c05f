/*
 * Checks that the project list kept between requests equals, byte for byte, a list built from
 * scratch. The table of changes reads the list once to fill it, edits the context directly, reads
 * again before the event loop turns, then saves and compares once more. Further tests change the
 * bench through the API, move the clock past midnight, and swap the time zone and package counts,
 * which lie outside the store. The last part writes the list in slices and checks that waiting
 * requests are answered only when it is whole.
 */
#include "api_fixture.h"

#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "support/case_name.h"

#include <QTemporaryDir>

#include <array>
#include <memory>
#include <optional>

#include <functional>

namespace {

// What the kept list is checked against: the list built from the bench as it is.
class KeptListTest : public ApiFixture {
public:
    using ApiFixture::ApiFixture;

    // Goes through the route, so it returns what a client would get from the kept list.
    QByteArray listed() { return send("GET", "/v1/projects").body; }
    // Uses the same api() as the route, so a difference between the two bodies comes from what was
    // kept and not from other inputs.
    QByteArray built() { return ProjectListCache::fresh(api()).body; }
};

// Holds the store's folder, made before the bench that lives in it.
class StoreFolder {
protected:
    // Sits in a base class of its own because a member of the derived fixture would be constructed
    // only after the bench that needs its path.
    QTemporaryDir m_folder;
};

// A change made straight in the context, as the window makes it, read back
// before the event loop turns again: its change signal is still queued. The
// bench is kept in a file, so its objects are made from their rows on first use.
class ChangeInTheContext : private StoreFolder, public KeptListTest {
public:
    // Bases are constructed in the order they are declared, so StoreFolder must stay ahead of
    // KeptListTest; the other way round, m_folder would be used here before it exists. Destruction
    // runs in reverse, so the bench goes before its folder.
    ChangeInTheContext() : KeptListTest(m_folder.filePath(QStringLiteral("bench.store"))) {}

    void SetUp() override
    {
        // Work holds two projects and Home one, so a change to a category or a move between them
        // can be told from an edit to a single project.
        work = addCategory(QStringLiteral("Work"), 1);
        home = addCategory(QStringLiteral("Home"), 2);
        site = addProject(QStringLiteral("Site"), Stage::building, work);
        first = addTask(*site, QStringLiteral("Fix login"), TaskColumn::doing);
        addTask(*site, QStringLiteral("Ship"));
        other = addProject(QStringLiteral("Other"), Stage::building, work);
        addTask(*other, QStringLiteral("Write docs"));
        // Its repository's open request comes before its tasks.
        auto repository = ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("docs"), QString(),
                                                          Provider::github);
        // There is no insert call: the test relies on the link to a project of the context to keep
        // the object once the local handle is gone.
        repository->setProject(other);
        remote = repository.get();
        request = openRequest(*other, 7);
        addProject(QStringLiteral("Garden"), Stage::ongoing, home);
        // Saved here, so that each case starts from stored rows with no edit pending.
        ASSERT_TRUE(context->save());
    }

    using KeptListTest::addProject;
    using KeptListTest::addTask;
    using KeptListTest::context;
    using KeptListTest::now;

    // Static and public, so the cases below can open a further request on a project of their
    // choice.
    static PullRequestCache* openRequest(Project& project, int number)
    {
        auto request = ModelObject::make<PullRequestCache>();
        request->setNumber(number);
        request->setProject(&project);
        return request.get();
    }

    // Filled by SetUp for the cases to use. Each test gets its own fixture and folder, so what one
    // case deletes is still there for the next.
    Category* work = nullptr;
    Category* home = nullptr;
    Project* site = nullptr;
    Project* other = nullptr;
    ProjectTask* first = nullptr;
    RemoteSource* remote = nullptr;
    PullRequestCache* request = nullptr;
};

// Whether the change shows in the list at all.
enum class Shows { change, nothing };

// One row of the table. The change is a plain function outside the fixture, so it reaches only
// what ChangeInTheContext makes public.
struct ChangeCase {
    std::string name;
    std::function<void(ChangeInTheContext& bench)> change;
    Shows shows = Shows::change;

    // GoogleTest finds this by argument lookup and prints the row's name in a failure instead of
    // the raw bytes of the struct.
    friend void PrintTo(const ChangeCase& row, std::ostream* out) { *out << row.name; }
};

class EveryChange : public ChangeInTheContext, public testing::WithParamInterface<ChangeCase> {};

TEST_P(EveryChange, ShowsInTheNextRead)
{
    // This read fills the kept list. Without it the next read would build the list for the first
    // time and could not be out of date.
    const QByteArray before = listed();

    GetParam().change(*this);
    const QByteArray after = listed();
    // Equality alone would also hold for a change that neither list picked up, so the row says as
    // well whether the bytes must differ from before.
    EXPECT_EQ(after, built());
    if (GetParam().shows == Shows::change)
        EXPECT_NE(after, before);
    else
        EXPECT_EQ(after, before);

    // The save that follows reports what it wrote and what it took away.
    ASSERT_TRUE(context->save());
    // The save must not spoil a list that was already right, nor bring back something that was
    // removed.
    EXPECT_EQ(listed(), built());
}

// Rows that end in AndSaved save before the read, so the list has to follow the finished save
// rather than a pending edit. A row without a third value expects the list to change.
INSTANTIATE_TEST_SUITE_P(
    Changes, EveryChange,
    testing::Values(
        ChangeCase{"Renamed", [](ChangeInTheContext& b) { b.site->setName(QStringLiteral("Web")); }},
        ChangeCase{"RenamedToTheFront", [](ChangeInTheContext& b) { b.site->setName(QStringLiteral("Accounts")); }},
        ChangeCase{"RenamedAndSaved",
                   [](ChangeInTheContext& b) {
                       b.site->setName(QStringLiteral("Web"));
                       // A failed ASSERT leaves only this lambda; the test body still goes on to
                       // its comparisons.
                       ASSERT_TRUE(b.context->save());
                   }},
        ChangeCase{"Added", [](ChangeInTheContext& b) { b.addProject(QStringLiteral("Blog")); }},
        ChangeCase{"AddedUnderATakenName", [](ChangeInTheContext& b) { b.addProject(QStringLiteral("Site")); }},
        ChangeCase{"Finished", [](ChangeInTheContext& b) { b.site->finish(b.now, QStringLiteral("Shipped")); }},
        ChangeCase{"ProjectDeleted", [](ChangeInTheContext& b) { b.context->remove(b.site); }},
        ChangeCase{"ProjectDeletedAndSaved",
                   [](ChangeInTheContext& b) {
                       b.context->remove(b.site);
                       ASSERT_TRUE(b.context->save());
                   }},
        ChangeCase{"TaskAdded",
                   [](ChangeInTheContext& b) { b.addTask(*b.other, QStringLiteral("Index"), TaskColumn::doing); }},
        ChangeCase{"TaskAddedAndSaved",
                   [](ChangeInTheContext& b) {
                       // Other goes from one task to two, although its open request still comes
                       // before them.
                       b.addTask(*b.other, QStringLiteral("Index"), TaskColumn::doing);
                       ASSERT_TRUE(b.context->save());
                   }},
        ChangeCase{"TaskDone", [](ChangeInTheContext& b) { b.first->setColumn(TaskColumn::done); }},
        ChangeCase{"TaskRetitled", [](ChangeInTheContext& b) { b.first->setTitle(QStringLiteral("Fix logout")); }},
        ChangeCase{"TaskNoteEdited", [](ChangeInTheContext& b) { b.first->setNote(QStringLiteral("Not listed")); },
                   Shows::nothing},
        ChangeCase{"TaskMovedToAnotherProject", [](ChangeInTheContext& b) { b.first->setProject(b.other); }},
        ChangeCase{"TaskMovedAndSaved",
                   [](ChangeInTheContext& b) {
                       // Two records are affected by one edit: Site goes from two tasks to one,
                       // and Other from one to two.
                       b.first->setProject(b.other);
                       ASSERT_TRUE(b.context->save());
                   }},
        ChangeCase{"TaskDeleted", [](ChangeInTheContext& b) { b.context->remove(b.first); }},
        ChangeCase{"TaskDeletedAndSaved",
                   [](ChangeInTheContext& b) {
                       b.context->remove(b.first);
                       ASSERT_TRUE(b.context->save());
                   }},
        ChangeCase{"CategoryRenamed", [](ChangeInTheContext& b) { b.work->setName(QStringLiteral("Job")); }},
        ChangeCase{"CategoryDeletedAndSaved",
                   [](ChangeInTheContext& b) {
                       // Work is the category of both Site and Other, so a single deletion
                       // concerns two projects.
                       b.context->remove(b.work);
                       ASSERT_TRUE(b.context->save());
                   }},
        ChangeCase{"RepositoryRenamed", [](ChangeInTheContext& b) { b.remote->setRepo(QStringLiteral("manual")); }},
        ChangeCase{"RequestOpened", [](ChangeInTheContext& b) { b.openRequest(*b.site, 8); }},
        ChangeCase{"RequestRenumbered", [](ChangeInTheContext& b) { b.request->setNumber(9); }},
        ChangeCase{"MovedToAnotherCategory", [](ChangeInTheContext& b) { b.site->setCategory(b.home); }},
        // Each read in between follows the change signal of its own turn.
        ChangeCase{"EditsRolledBack",
                   [](ChangeInTheContext& b) {
                       // Edits one object of each kind, a project, a task and a category, so the
                       // rollback has to be followed for all three.
                       b.site->setName(QStringLiteral("Accounts"));
                       b.first->setProject(b.other);
                       b.work->setName(QStringLiteral("Job"));
                       // Lets the kept list take in the edits. Without this read it would still
                       // hold the old text, and the rollback would have nothing to correct.
                       b.listed();
                       ASSERT_TRUE(b.context->rollback());
                   },
                   Shows::nothing},
        ChangeCase{"AdditionsRolledBack",
                   [](ChangeInTheContext& b) {
                       b.addTask(*b.site, QStringLiteral("Index"), TaskColumn::doing);
                       b.addProject(QStringLiteral("Blog"));
                       // The list now holds a task and a project that the rollback is about to
                       // take away.
                       b.listed();
                       ASSERT_TRUE(b.context->rollback());
                   },
                   Shows::nothing},
        ChangeCase{"DeletionsRolledBack",
                   [](ChangeInTheContext& b) {
                       // The task belongs to Site, not to Other, so the rollback has to restore a
                       // task within a listed project and also a whole project.
                       b.context->remove(b.first);
                       b.context->remove(b.other);
                       b.listed();
                       ASSERT_TRUE(b.context->rollback());
                   },
                   Shows::nothing}),
    CaseName());

TEST_F(KeptListTest, WritesAndUndoThroughTheAPIShowInTheNextRead)
{
    // Reading the empty bench first means the project created next has to show up in a list that
    // is already kept.
    EXPECT_EQ(listed(), QByteArray("[]"));
    ASSERT_EQ(send("POST", "/v1/projects", R"({"name":"Site"})").status, 201);
    const QJsonArray created = json(send("GET", "/v1/projects")).toArray();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0][QStringLiteral("status")].toString(), QStringLiteral("No tasks yet."));

    ASSERT_EQ(send("POST", "/v1/tasks", R"({"project":"Site","title":"Fix login"})").status, 201);
    const QJsonValue withTask = json(send("GET", "/v1/projects"))[0];
    EXPECT_EQ(withTask[QStringLiteral("nextAction")].toString(), QStringLiteral("Fix login"));
    EXPECT_EQ(withTask[QStringLiteral("tasksTotal")].toInt(), 1);

    // Undo takes back the newest change first: the task goes and the total falls from 1 to 0, then
    // the second undo removes the project.
    ASSERT_EQ(send("POST", "/v1/undo").status, 200);
    EXPECT_EQ(json(send("GET", "/v1/projects"))[0][QStringLiteral("tasksTotal")].toInt(), 0);
    ASSERT_EQ(send("POST", "/v1/undo").status, 200);
    EXPECT_EQ(listed(), QByteArray("[]"));
}

// Nothing in the list depends on the current day, so the list kept yesterday
// is today's too: a field that did would need the day among the inputs.
TEST_F(KeptListTest, AListKeptOverMidnightIsTheNewDaysList)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* due = addTask(*site, QStringLiteral("Due today"));
    // Due today, planned for today and, in the project below, finished today: these are the values
    // most likely to read differently tomorrow.
    due->setDue(now);
    plan(*due, now, 1);
    addProject(QStringLiteral("Shipped"))->finish(now, QStringLiteral("out"));
    ASSERT_TRUE(context->save());
    listed();
    // Only the fixture's clock moves. Nothing in the context changes, so no signal tells the list
    // to renew itself.
    now = now.addDays(1);
    EXPECT_EQ(listed(), built());
}

// A finished project says on which day it finished, which depends on where the
// user is; package counts come from the stack, outside the bench.
TEST_F(KeptListTest, AnotherTimeZoneOrOtherPackageCountsGiveANewList)
{
    Project* site = addProject(QStringLiteral("Site"));
    // 23:30 UTC on 5 March is already 6 March in the fixture's first time zone, but 18:30 on 5
    // March in New York, so the day shown depends on the calendar.
    site->finish(QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC), QString());
    auto remote =
        ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("site"), QString(), Provider::github);
    remote->setProject(site);
    ProjectRollup counts{.major = 1};
    // Joins the status and the package count into one text, such as "Finished Mar 6|1", so each
    // check covers both. The counts are captured by reference, so a later change to them reaches
    // the next call.
    const auto status = [this, &counts] {
        AgentAPI withStack = api();
        withStack.rollups = [&counts] {
            // The key is made of provider, owner and repository, and must match the remote linked
            // above for the counts to reach the project.
            return QHash<QString, ProjectRollup>{{QStringLiteral("github:acme/site"), counts}};
        };
        const QJsonValue project =
            json(withStack.handle(HTTPRequest{QStringLiteral("GET"), QStringLiteral("/v1/projects"), {}, {}}))[0];
        return (project[QStringLiteral("status")].toString() + u'|' +
                QString::number(project[QStringLiteral("packagesBehind")].toInt()))
            .toStdString();
    };

    EXPECT_EQ(status(), "Finished Mar 6|1");
    // Only the calendar is replaced: the day moves back while the package count stays at 1.
    calendar = Calendar(QString::fromLatin1(zones::newYork), QStringLiteral("en_US"));
    EXPECT_EQ(status(), "Finished Mar 5|1");
    // One major and two minor updates make 3 packages behind. The counts live outside the context,
    // so the list has to notice them by comparing its inputs.
    counts.minor = 2;
    EXPECT_EQ(status(), "Finished Mar 5|3");
}

// A list written one record per slice, as a large bench's is: the event loop
// turns between the slices.
class SlicedListTest : public KeptListTest {
protected:
    // With no time budget and a minimum of one, a slice stops after a single record, so even three
    // projects take several turns of the event loop.
    ProjectListCache sliced{*context, nullptr,
                            ProjectListCache::Slices{.budget = std::chrono::milliseconds(0), .least = 1}};

    void SetUp() override
    {
        for (const char* name : {"Site", "Docs", "Garden"})
            addTask(*addProject(QString::fromLatin1(name)), QStringLiteral("First step"));
        ASSERT_TRUE(context->save());
    }

    // Puts the sliced list in place of the fixture's own and returns the response as it comes, so
    // a test can see whether it is still awaited.
    HTTPResponse request()
    {
        AgentAPI routes = api();
        routes.projectList = &sliced;
        return routes.handle(HTTPRequest{QStringLiteral("GET"), QStringLiteral("/v1/projects"), {}, {}});
    }
};

TEST_F(SlicedListTest, RequestsWaitForTheWholeListWithTheChangesMadeMeanwhile)
{
    // The receiver stands for the connection: destroying it means the client has gone. The
    // optional body tells "not answered" apart from an empty answer.
    struct Client {
        std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
        std::optional<QByteArray> body;
    };
    // A fixed array, because each callback keeps a reference to its client and the elements must
    // not move.
    std::array<Client, 3> clients;
    for (Client& client : clients) {
        const HTTPResponse waiting = request();
        // Checked before the call below, since an unset awaited must not be called.
        ASSERT_TRUE(waiting.awaited) << "the first slice gave the whole list";
        waiting.awaited(client.receiver.get(), [&client](const HTTPResponse& reply) { client.body = reply.body; });
        EXPECT_FALSE(client.body) << "answered before the event loop turned";
    }
    // A client that went away is not answered; the others get the list with
    // the rename made while it was being written.
    clients[2].receiver.reset();
    Project* docs = context->fetch<Project>()->at(1);
    // Renamed after the first slice but before the rest, and left unsaved; the answers must carry
    // the new name whether or not that record was already written.
    docs->setName(QStringLiteral("Archive"));

    // Turns the event loop until both remaining clients have their answer; the third is left out,
    // as waiting for it would never end.
    ASSERT_TRUE(waitUntil([&] { return clients[0].body && clients[1].body; }));
    EXPECT_EQ(*clients[0].body, built());
    EXPECT_EQ(*clients[1].body, built());
    EXPECT_TRUE(clients[0].body->contains("Archive"));
    // Looked at only after the others were answered, when the list had already been handed out.
    EXPECT_FALSE(clients[2].body);

    // Once whole, the list is kept: one change is written at once.
    docs->setName(QStringLiteral("Manuals"));
    // One changed record fits into the one record a slice takes, so the answer is ready without
    // waiting.
    const HTTPResponse next = request();
    EXPECT_FALSE(next.awaited);
    EXPECT_EQ(next.body, built());
}

} // namespace
