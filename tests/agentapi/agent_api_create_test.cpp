#include "api_fixture.h"

#include "platform/uuid_text.h"
#include "support/case_name.h"

namespace {

class CreateTest : public ApiFixture {};

struct RefusalCase {
    std::string name;
    QString path;
    QByteArray body;
    int status;
    QString error;
};

class CreationRefusals : public CreateTest, public testing::WithParamInterface<RefusalCase> {};

// Every refusal leaves the bench and the log as they were.
TEST_P(CreationRefusals, ChangeNothing)
{
    const RefusalCase& row = GetParam();
    Project* site = addProject(QStringLiteral("Site"));
    site->setId(QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}")));
    addProject(QStringLiteral("Twin"));
    addProject(QStringLiteral("twin"));
    ASSERT_TRUE(context->save());

    const HTTPResponse reply = send("POST", row.path, row.body);
    EXPECT_EQ(reply.status, row.status);
    EXPECT_EQ(error(reply), row.error);
    EXPECT_EQ(all<Project>().size(), 3);
    EXPECT_TRUE(all<ProjectTask>().isEmpty());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(changes.changes().isEmpty());
}

const QString unreadableProject = QStringLiteral("Expected a JSON object with at least a name.");
const QString unreadableTask = QStringLiteral("Expected a JSON object with a project and a title.");
const QString capped = QStringLiteral("Notes and details are capped at 16 KB. Put the long part in a file and link to it.");

QByteArray withText(const char* before, const QString& text, const char* after)
{
    return QByteArray(before) + text.toUtf8() + after;
}

INSTANTIATE_TEST_SUITE_P(
    Routes, CreationRefusals,
    testing::Values(
        RefusalCase{"ProjectNotJson", "/v1/projects", "name=Site", 400, unreadableProject},
        RefusalCase{"ProjectArray", "/v1/projects", R"(["Site"])", 400, unreadableProject},
        RefusalCase{"ProjectNullName", "/v1/projects", R"({"name":null})", 400, unreadableProject},
        RefusalCase{"ProjectNumberStage", "/v1/projects", R"({"name":"A","stage":3})", 400, unreadableProject},
        RefusalCase{"ProjectBlankName", "/v1/projects", R"({"name":" \n\t"})", 400, "A project needs a name."},
        RefusalCase{"ProjectLongName", "/v1/projects", withText(R"({"name":")", QString(501, u'n'), "\"}"), 413,
                    "That name is too long."},
        RefusalCase{"ProjectLongDetail", "/v1/projects",
                    withText(R"({"name":"A","detail":")", QString(16385, u'd'), "\"}"), 413, capped},
        RefusalCase{"ProjectStartingDone", "/v1/projects", R"({"name":"A","stage":"done"})", 400,
                    "A project can't start as done. Create it in another stage, then finish it with "
                    "complete_project."},
        RefusalCase{"TaskNoTitle", "/v1/tasks", R"({"project":"Site"})", 400, unreadableTask},
        RefusalCase{"TaskRepeatAsText", "/v1/tasks", R"({"project":"Site","title":"T","repeatsEvery":"2"})", 400,
                    unreadableTask},
        RefusalCase{"TaskFractionalRepeat", "/v1/tasks", R"({"project":"Site","title":"T","repeatsEvery":2.5})",
                    400, unreadableTask},
        RefusalCase{"TaskBlankTitle", "/v1/tasks", R"({"project":"Site","title":"  "})", 400,
                    "A task needs a title."},
        RefusalCase{"TaskLongTitle", "/v1/tasks",
                    withText(R"({"project":"Site","title":")", QString(501, u't'), "\"}"), 413,
                    "That title is too long \u2014 put the rest in the note."},
        RefusalCase{"TaskLongNote", "/v1/tasks",
                    withText(R"({"project":"Site","title":"T","note":")", QString(16385, u'x'), "\"}"), 413, capped},
        RefusalCase{"TaskNoProject", "/v1/tasks", R"({"title":"T"})", 404,
                    "No project matched ''. Call /v1/projects to see them."},
        RefusalCase{"TaskIdWinsOverName", "/v1/tasks", R"({"projectId":"nope","project":"Site","title":"T"})", 404,
                    "No project matched 'nope'. Call /v1/projects to see them."},
        RefusalCase{"TaskSharedProjectName", "/v1/tasks", R"({"project":"TWIN","title":"T"})", 404,
                    "No project matched 'TWIN'. Call /v1/projects to see them."},
        RefusalCase{"TaskColumnInCapitals", "/v1/tasks", R"({"project":"Site","title":"T","column":"Doing"})", 400,
                    "Column must be one of todo, doing, review, done."},
        RefusalCase{"TaskDueOutsideTheCalendar", "/v1/tasks", R"({"project":"Site","title":"T","due":"2025-02-30"})",
                    400, "There is no day 2025-02-30 in the calendar. Give due as YYYY-MM-DD, today or tomorrow."}),
    CaseName());

TEST_F(CreateTest, ProjectReplyAndSummary)
{
    addCategory(QStringLiteral("Work"), 1);
    const HTTPResponse reply = send("POST", "/v1/projects",
                                    R"({"name":"  Site  ","category":"work","stage":"Building","detail":"a/b","x":1})",
                                    QStringLiteral("claude"));
    ASSERT_EQ(reply.status, 201);
    const QList<Project*> projects = all<Project>();
    ASSERT_EQ(projects.size(), 1);
    const Project* site = projects.first();
    const QString id = uuidText(site->id());
    EXPECT_EQ(reply.body, (R"({"category":"Work","closingNote":"","detail":"a\/b","id":")" + id
                           + R"(","isComplete":false,"link":"tavrin:\/\/project\/)" + id
                           + R"(","name":"Site","nextAction":"","stage":"idea","status":"No tasks yet.",)"
                             R"("tasksDone":0,"tasksTotal":0})")
                              .toUtf8());
    EXPECT_TRUE(site->isUnseen());
    EXPECT_EQ(site->source(), QStringLiteral("claude"));
    EXPECT_EQ(site->createdAt(), now);
    EXPECT_FALSE(context->hasChanges());
    ASSERT_EQ(changes.changes().size(), 1);
    EXPECT_EQ(changes.changes().first().summary, QStringLiteral("added the project \u201CSite\u201D"));
    EXPECT_EQ(changes.changes().first().client, QStringLiteral("claude"));
}

TEST_F(CreateTest, ProjectNameCountsCharactersAsReadersDo)
{
    QString name;
    for (int i = 0; i < 500; ++i)
        name += QStringLiteral("e\u0301");
    EXPECT_EQ(send("POST", "/v1/projects", withText(R"({"name":")", name, "\"}")).status, 201);
    EXPECT_EQ(send("POST", "/v1/projects", withText(R"({"name":")", name + u'e', "\"}")).status, 413);
    EXPECT_EQ(send("POST", "/v1/projects", R"({"name":"Loose","category":"nothing"})").status, 201);
    EXPECT_EQ(all<Project>().last()->category(), nullptr);
}

TEST_F(CreateTest, TaskDefaultsOrderNumbersAndSummaries)
{
    Project* site = addProject(QStringLiteral("Site"));
    const HTTPResponse first = send(
        "POST", "/v1/tasks",
        R"({"project":"site","title":" Fix login ","priority":"urgent","kind":"later","due":"someday","repeatsEvery":0})");
    ASSERT_EQ(first.status, 201);
    const QJsonValue record = json(first);
    EXPECT_EQ(record[QStringLiteral("title")].toString(), QStringLiteral("Fix login"));
    EXPECT_EQ(record[QStringLiteral("priority")].toString(), QStringLiteral("medium"));
    EXPECT_EQ(record[QStringLiteral("kind")].toString(), QStringLiteral("do"));
    EXPECT_EQ(record[QStringLiteral("column")].toString(), QStringLiteral("todo"));
    EXPECT_TRUE(record[QStringLiteral("isUnseen")].toBool());
    EXPECT_FALSE(record.toObject().contains(QStringLiteral("due")));
    EXPECT_FALSE(record.toObject().contains(QStringLiteral("repeatsEvery")));
    EXPECT_EQ(record[QStringLiteral("projectId")].toString(), uuidText(site->id()));

    const QString siteId = uuidText(site->id());
    ASSERT_EQ(send("POST", "/v1/tasks", R"({"project":"Site","title":"Doing it","column":"doing","repeatsEvery":-3})")
                  .status,
              201);
    const HTTPResponse weekly = send(
        "POST", "/v1/tasks",
        (R"({"projectId":")" + siteId + R"(","title":"Weekly","due":"tomorrow","repeatsEvery":7,"column":"backlog"})")
            .toUtf8());
    ASSERT_EQ(weekly.status, 201);
    EXPECT_EQ(json(weekly)[QStringLiteral("due")].toString(), QStringLiteral("2025-06-11"));
    EXPECT_EQ(json(weekly)[QStringLiteral("repeatsEvery")].toInt(), 7);
    ASSERT_EQ(send("POST", "/v1/tasks", R"({"project":"Site","title":"Ship it","column":"review"})").status, 201);
    ASSERT_EQ(send("POST", "/v1/tasks", R"({"project":"Site","title":"Next"})").status, 201);

    QHash<QString, double> order;
    for (const ProjectTask* task : site->liveTasks()) {
        order.insert(task->title(), task->sortIndex());
        EXPECT_EQ(task->source(), QStringLiteral("agent"));
    }
    EXPECT_EQ(order.value(QStringLiteral("Fix login")), 1);
    EXPECT_EQ(order.value(QStringLiteral("Doing it")), 1);
    EXPECT_EQ(order.value(QStringLiteral("Next")), 2);
    QStringList summaries;
    for (const AgentChanges::Change& change : changes.changes())
        summaries.append(change.summary);
    EXPECT_EQ(summaries, QStringList({"added \u201CFix login\u201D to Site", "added \u201CDoing it\u201D to Site in In progress",
                                      "added \u201CWeekly\u201D to Site in To do",
                                      "added \u201CShip it\u201D to Site in In review", "added \u201CNext\u201D to Site"}));
}

TEST_F(CreateTest, TaskDueTomorrowIsTheNextCalendarDayAcrossDaylightSaving)
{
    addProject(QStringLiteral("Site"));
    now = localTime(zones::berlin, 2025, 10, 25, 23, 30).toUTC();
    const HTTPResponse reply = send("POST", "/v1/tasks", R"({"project":"Site","title":"T","due":"tomorrow"})");
    EXPECT_EQ(json(reply)[QStringLiteral("due")].toString(), QStringLiteral("2025-10-26"));
    EXPECT_EQ(all<ProjectTask>().first()->due(), localTime(zones::berlin, 2025, 10, 26));
}

TEST_F(CreateTest, WithoutALogNothingIsRecorded)
{
    withLog = false;
    EXPECT_EQ(send("POST", "/v1/projects", R"({"name":"Site"})").status, 201);
    EXPECT_TRUE(changes.changes().isEmpty());
    EXPECT_EQ(send("POST", "/v1/undo").status, 404);
}

} // namespace
