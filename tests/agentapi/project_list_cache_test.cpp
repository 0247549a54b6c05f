#include "api_fixture.h"

#include "model/remote_source.h"
#include "support/case_name.h"

#include <functional>

namespace {

// What the kept list is checked against: the list built from the bench as it is.
class KeptListTest : public ApiFixture {
protected:
    QByteArray listed() { return send("GET", "/v1/projects").body; }
    QByteArray built() { return ProjectListCache::fresh(api()).body; }
};

struct ChangeCase {
    std::string name;
    std::function<void(Project& site, ProjectTask& first, ModelContext& context)> change;

    friend void PrintTo(const ChangeCase& row, std::ostream* out) { *out << row.name; }
};

// A change made straight in the context, as the window makes it, read back
// before the event loop turns again: its change signal is still queued.
class ChangeInTheContext : public KeptListTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeInTheContext, ShowsInTheNextRead)
{
    Category* work = addCategory(QStringLiteral("Work"), 1);
    Project* site = addProject(QStringLiteral("Site"), Stage::building, work);
    ProjectTask* first = addTask(*site, QStringLiteral("Fix login"), TaskColumn::doing);
    addTask(*site, QStringLiteral("Ship"));
    addProject(QStringLiteral("Other"));
    ASSERT_TRUE(context->save());
    const QByteArray before = listed();

    GetParam().change(*site, *first, *context);
    const QByteArray after = listed();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, built());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeInTheContext,
    testing::Values(
        ChangeCase{"Renamed", [](Project& site, ProjectTask&, ModelContext&) { site.setName(QStringLiteral("Web")); }},
        ChangeCase{"RenamedAndSaved",
                   [](Project& site, ProjectTask&, ModelContext& context) {
                       site.setName(QStringLiteral("Web"));
                       ASSERT_TRUE(context.save());
                   }},
        ChangeCase{"TaskDone", [](Project&, ProjectTask& first, ModelContext&) { first.setColumn(TaskColumn::done); }},
        ChangeCase{"TaskRetitled",
                   [](Project&, ProjectTask& first, ModelContext&) { first.setTitle(QStringLiteral("Fix logout")); }},
        ChangeCase{"TaskDeletedAndSaved",
                   [](Project&, ProjectTask& first, ModelContext& context) {
                       context.remove(&first);
                       ASSERT_TRUE(context.save());
                   }},
        ChangeCase{"CategoryRenamed", [](Project& site, ProjectTask&,
                                         ModelContext&) { site.category()->setName(QStringLiteral("Home")); }},
        ChangeCase{"ProjectDeleted",
                   [](Project& site, ProjectTask&, ModelContext& context) { context.remove(&site); }}),
    CaseName());

TEST_F(KeptListTest, WritesAndUndoThroughTheAPIShowInTheNextRead)
{
    EXPECT_EQ(listed(), QByteArray("[]"));
    ASSERT_EQ(send("POST", "/v1/projects", R"({"name":"Site"})").status, 201);
    const QJsonArray created = json(send("GET", "/v1/projects")).toArray();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0][QStringLiteral("status")].toString(), QStringLiteral("No tasks yet."));

    ASSERT_EQ(send("POST", "/v1/tasks", R"({"project":"Site","title":"Fix login"})").status, 201);
    const QJsonValue withTask = json(send("GET", "/v1/projects"))[0];
    EXPECT_EQ(withTask[QStringLiteral("nextAction")].toString(), QStringLiteral("Fix login"));
    EXPECT_EQ(withTask[QStringLiteral("tasksTotal")].toInt(), 1);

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
    due->setDue(now);
    plan(*due, now, 1);
    addProject(QStringLiteral("Shipped"))->finish(now, QStringLiteral("out"));
    ASSERT_TRUE(context->save());
    listed();
    now = now.addDays(1);
    EXPECT_EQ(listed(), built());
}

// A finished project says on which day it finished, which depends on where the
// user is; package counts come from the stack, outside the bench.
TEST_F(KeptListTest, AnotherTimeZoneOrOtherPackageCountsGiveANewList)
{
    Project* site = addProject(QStringLiteral("Site"));
    site->finish(QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC), QString());
    auto remote =
        ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("site"), QString(), Provider::github);
    remote->setProject(site);
    ProjectRollup counts{.major = 1};
    const auto status = [this, &counts] {
        AgentAPI withStack = api();
        withStack.rollups = [&counts] {
            return QHash<QString, ProjectRollup>{{QStringLiteral("github:acme/site"), counts}};
        };
        const QJsonValue project =
            json(withStack.handle(HTTPRequest{QStringLiteral("GET"), QStringLiteral("/v1/projects"), {}, {}}))[0];
        return (project[QStringLiteral("status")].toString() + u'|' +
                QString::number(project[QStringLiteral("packagesBehind")].toInt()))
            .toStdString();
    };

    EXPECT_EQ(status(), "Finished Mar 6|1");
    calendar = Calendar(QString::fromLatin1(zones::newYork), QStringLiteral("en_US"));
    EXPECT_EQ(status(), "Finished Mar 5|1");
    counts.minor = 2;
    EXPECT_EQ(status(), "Finished Mar 5|3");
}

} // namespace
