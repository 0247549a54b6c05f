/*
 * Checks what the read routes return for projects, categories, a project's tasks and the week.
 * Tests put rows straight into the fixture's context, send a GET through its send helper, and look
 * at the JSON. Some compare the whole body byte for byte, which pins key order, escaping and
 * left-out fields; others parse it and check the fields they care about. The package counts are
 * the exception: that test calls listProjects on an AgentAPI with rollups of its own.
 */
#include "api_fixture.h"

#include "agentapi/records/project_dto.h"
#include "model/remote_source.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "platform/uuid_text.h"

namespace {

class ReadRoutesTest : public ApiFixture {
protected:
    // Keeps the array's order, and a record without the key adds an empty string, so a comparison
    // catches wrong order and missing values alike.
    QStringList names(const QJsonArray& array, const char* key)
    {
        QStringList out;
        for (const QJsonValue& value : array)
            out.append(value[QLatin1StringView(key)].toString());
        return out;
    }
};

TEST_F(ReadRoutesTest, EmptyBenchGivesEmptyListsAndSevenEmptyDays)
{
    EXPECT_EQ(send("GET", "/v1/projects").body, QByteArray("[]"));
    EXPECT_EQ(send("GET", "/v1/categories").body, QByteArray("[]"));
    // The week includes its first day, so it runs from 7 to 13 June, and a day without tasks is
    // listed with an empty array and not skipped.
    const HTTPResponse week = send("GET", "/v1/week?from=2025-06-07");
    EXPECT_EQ(week.status, 200);
    EXPECT_EQ(week.body, QByteArray(R"([{"day":"2025-06-07","tasks":[]},{"day":"2025-06-08","tasks":[]},)"
                                    R"({"day":"2025-06-09","tasks":[]},{"day":"2025-06-10","tasks":[]},)"
                                    R"({"day":"2025-06-11","tasks":[]},{"day":"2025-06-12","tasks":[]},)"
                                    R"({"day":"2025-06-13","tasks":[]}])"));
}

// Keys come out in alphabetical order, slashes are escaped, and ids are in upper case without
// braces. Fields with no value, such as repo, are left out.
TEST_F(ReadRoutesTest, ProjectRecordBytes)
{
    Category* work = addCategory(QStringLiteral("Work"), 1);
    Project* site = addProject(QStringLiteral("Site/2"), Stage::building, work);
    // The id is fixed because it appears twice in the expected bytes, once as the id and once
    // inside the link.
    site->setId(QUuid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}")));
    site->setDetail(QStringLiteral("a/b"));
    addTask(*site, QStringLiteral("Fix login"), TaskColumn::doing);
    // The done task counts towards tasksDone and tasksTotal, giving 1 of 2, but it isn't offered
    // as the next action.
    addTask(*site, QStringLiteral("Old"), TaskColumn::done);
    EXPECT_EQ(send("GET", "/v1/projects").body,
              QByteArray(R"([{"category":"Work","closingNote":"","detail":"a\/b","id":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
                         R"("isComplete":false,"link":"tavrin:\/\/project\/6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
                         R"("name":"Site\/2","nextAction":"Fix login","stage":"building","status":"Fix login",)"
                         R"("tasksDone":1,"tasksTotal":2}])"));
}

// Numbers inside names compare by value and case is ignored, so 'site 9' comes before 'Site 10'.
// Plain text order would put the 1 of 10 ahead of the 9.
TEST_F(ReadRoutesTest, ProjectsComeInFileManagerOrderAndFinishedOnesSayWhen)
{
    addProject(QStringLiteral("Site 10"));
    Project* nine = addProject(QStringLiteral("site 9"));
    addProject(QStringLiteral("Alpha"));
    // Finishing the project changes its status to the date and leaves its next action empty.
    nine->finish(localTime(zones::berlin, 2025, 3, 5, 10, 0), QString());
    const QJsonArray projects = json(send("GET", "/v1/projects")).toArray();
    EXPECT_EQ(names(projects, "name"), QStringList({"Alpha", "site 9", "Site 10"}));
    EXPECT_EQ(projects[1][QStringLiteral("status")].toString(), QStringLiteral("Finished Mar 5"));
    EXPECT_EQ(projects[1][QStringLiteral("nextAction")].toString(), QString());
    EXPECT_TRUE(projects[1][QStringLiteral("isComplete")].toBool());
    EXPECT_EQ(projects[0][QStringLiteral("status")].toString(), QStringLiteral("No tasks yet."));
    // A field that doesn't apply is absent from the record, not null or empty, so a client has to
    // test for the key.
    EXPECT_FALSE(projects[0].toObject().contains(QStringLiteral("category")));
    EXPECT_FALSE(projects[0].toObject().contains(QStringLiteral("repo")));
    EXPECT_FALSE(projects[0].toObject().contains(QStringLiteral("packagesReady")));
}

TEST_F(ReadRoutesTest, RepositoryAndPackageCountsComeFromTheStack)
{
    Project* site = addProject(QStringLiteral("Site"));
    // The only task is done, so no open task competes with the packages for the next action.
    addTask(*site, QStringLiteral("Shipped"), TaskColumn::done);
    // The owner is spelled 'Acme' here and 'acme' in the rollup key below. The counts are found
    // all the same, and the record keeps the spelling of the remote.
    auto remote = ModelObject::make<RemoteSource>(QStringLiteral("Acme"), QStringLiteral("site"), QString(),
                                                  Provider::github);
    remote->setProject(site);
    Project* quiet = addProject(QStringLiteral("Quiet"));
    auto other = ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("quiet"), QString(),
                                                 Provider::github);
    other->setProject(quiet);
    AgentAPI withStack = api();
    // Rollups are keyed by provider, owner and name in lower case, and this function stands in for
    // the stack that would supply them.
    withStack.rollups = [] {
        return QHash<QString, ProjectRollup>{
            {QStringLiteral("github:acme/site"), ProjectRollup{.major = 1, .minor = 2, .patch = 4, .ready = 3}},
            // Only skipped and blocked packages: no rollup at all.
            {QStringLiteral("github:acme/quiet"), ProjectRollup{.skipped = 2, .blocked = 1}},
        };
    };
    const QList<AgentAPI::ProjectDTO> projects = withStack.listProjects();
    ASSERT_EQ(projects.size(), 2);
    // Records are sorted by name, so Quiet comes first and Site is at index 1.
    const AgentAPI::ProjectDTO& siteRecord = projects[1];
    EXPECT_EQ(siteRecord.repo, QStringLiteral("github:Acme/site"));
    // Packages behind are the major, minor and patch counts together, 1 + 2 + 4 = 7. The ready
    // count is kept apart and isn't added.
    EXPECT_EQ(siteRecord.packagesBehind, 7);
    EXPECT_EQ(siteRecord.packagesReady, 3);
    EXPECT_EQ(siteRecord.nextAction, QStringLiteral("3 packages ready to upgrade"));
    EXPECT_EQ(siteRecord.status, QStringLiteral("3 packages ready to upgrade"));
    EXPECT_EQ(projects[0].repo, QStringLiteral("github:acme/quiet"));
    // With nothing in major, minor or patch the count is absent and not zero, and there is no next
    // action to offer.
    EXPECT_FALSE(projects[0].packagesBehind);
    EXPECT_EQ(projects[0].nextAction, QString());
}

TEST_F(ReadRoutesTest, AttachmentsNotCopiedHereYetSaySo)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* task = addTask(*site, QStringLiteral("Fix login"));
    // Just the row is stored and no file is written at its path, so downloaded is false while the
    // size still comes from the row.
    TaskFile* file = context->insert(
        ModelObject::make<TaskFile>(task->id(), QStringLiteral("shot.png"), 2048, QString(), now));
    const QJsonArray tasks = json(send("GET", "/v1/projects/" + uuidText(site->id()) + "/tasks")).toArray();
    const QJsonArray attachments = tasks[0][QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    // The whole object is compared, so a key added to the record fails here as well.
    EXPECT_EQ(attachments[0].toObject(),
              (QJsonObject{{"id", uuidText(file->id())}, {"name", "shot.png"}, {"path", TaskAttachments::path(*file)},
                           {"bytes", 2048}, {"downloaded", false}}));
}

TEST_F(ReadRoutesTest, CategoriesInTheirOwnOrder)
{
    // Home is added first and also comes first by name; its higher order number is what puts it
    // after Work.
    addCategory(QStringLiteral("Home"), 2);
    Category* work = addCategory(QStringLiteral("Work"), 1);
    work->setLinksToGitHub(true);
    const QJsonArray categories = json(send("GET", "/v1/categories")).toArray();
    EXPECT_EQ(names(categories, "name"), QStringList({"Work", "Home"}));
    EXPECT_EQ(categories[0][QStringLiteral("id")].toString(), uuidText(work->id()));
    EXPECT_TRUE(categories[0][QStringLiteral("linksToGitHub")].toBool());
}

// The list is sorted by order number across columns: a done task with 1 comes before an open one
// with 2.
TEST_F(ReadRoutesTest, TasksOfAProjectMixColumnsByOrderNumber)
{
    Project* site = addProject(QStringLiteral("Site"));
    addTask(*site, QStringLiteral("Second"), TaskColumn::todo, 2);
    addTask(*site, QStringLiteral("First"), TaskColumn::done, 1);
    // Its order number 0 would put this task at the front if removed tasks were still listed.
    ProjectTask* gone = addTask(*site, QStringLiteral("Gone"), TaskColumn::todo, 0);
    context->remove(gone);
    const QJsonArray tasks = json(send("GET", "/v1/projects/" + uuidText(site->id()) + "/tasks")).toArray();
    EXPECT_EQ(names(tasks, "title"), QStringList({"First", "Second"}));
    // This path takes an id. A project's name is refused with 404, even though other lookups
    // accept it.
    EXPECT_EQ(send("GET", "/v1/projects/Site/tasks").status, 404);
}

TEST_F(ReadRoutesTest, TaskRecordBytes)
{
    Project* site = addProject(QStringLiteral("Site"));
    site->setId(QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}")));
    ProjectTask* task = addTask(*site, QStringLiteral("Fix login"), TaskColumn::review, 3);
    task->setId(QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000bb}")));
    // A stored kind that isn't known is reported as 'do' and doesn't make the record fail.
    task->setNextKindRaw(QStringLiteral("someday"));
    // Midnight on 12 June in Berlin is 22:00 UTC on 11 June. The record must show the 12th, so the
    // day is written by the calendar's zone and not by UTC.
    task->setDue(localTime(zones::berlin, 2025, 6, 12));
    task->setRepeatsEvery(7);
    // The later day is planned first, so the sorted plannedFor list can't be due to the order of
    // insertion.
    plan(*task, localTime(zones::berlin, 2025, 6, 14), 1);
    plan(*task, localTime(zones::berlin, 2025, 6, 11), 1);
    EXPECT_EQ(send("GET", "/v1/projects/00000000-0000-0000-0000-0000000000aa/tasks").body,
              QByteArray(R"([{"column":"review","due":"2025-06-12","id":"00000000-0000-0000-0000-0000000000BB",)"
                         R"("isUnseen":false,"kind":"do","link":"tavrin:\/\/task\/00000000-0000-0000-0000-0000000000BB",)"
                         R"("note":"","plannedFor":["2025-06-11","2025-06-14"],"priority":"medium",)"
                         R"("project":"Site","projectId":"00000000-0000-0000-0000-0000000000AA","repeatsEvery":7,)"
                         R"("title":"Fix login"}])"));
}

TEST_F(ReadRoutesTest, WeekListsLiveProjectTasksByDayOrderAcrossDaylightSaving)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* later = addTask(*site, QStringLiteral("Later"));
    ProjectTask* sooner = addTask(*site, QStringLiteral("Sooner"));
    sooner->setBranchName(QStringLiteral("fix/sooner"));
    ProjectTask* gone = addTask(*site, QStringLiteral("Gone"));
    // This task has no project, and the week must leave it out even though it is planned for a day
    // in range.
    ProjectTask* loose = context->insert(ModelObject::make<ProjectTask>(
        QStringLiteral("Loose"), QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt, now, 1.0));
    // Berlin's clocks went forward on 30 March 2025.
    plan(*later, localTime(zones::berlin, 2025, 3, 30), 2);
    // Order number 1 puts this task ahead of Later, which has 2 on the same day although it was
    // planned first.
    plan(*sooner, localTime(zones::berlin, 2025, 3, 30), 1);
    plan(*later, localTime(zones::berlin, 2025, 3, 31), 1);
    // The week starts on 28 March and ends on 3 April, so a plan for 4 April is just past its end.
    plan(*later, localTime(zones::berlin, 2025, 4, 4), 1);
    // Both this plan and the next have order number 0 and would lead Sunday's list if a removed
    // task or one without a project were let through.
    plan(*gone, localTime(zones::berlin, 2025, 3, 30), 0);
    plan(*loose, localTime(zones::berlin, 2025, 3, 30), 0);
    // Removed after it was planned, so the week has to cope with a plan whose task is gone.
    context->remove(gone);

    const QJsonArray days = json(send("GET", "/v1/week?from=2025-03-28")).toArray();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(names(days, "day"), QStringList({"2025-03-28", "2025-03-29", "2025-03-30", "2025-03-31", "2025-04-01",
                                               "2025-04-02", "2025-04-03"}));
    const QJsonArray sunday = days[2][QStringLiteral("tasks")].toArray();
    EXPECT_EQ(names(sunday, "title"), QStringList({"Sooner", "Later"}));
    EXPECT_EQ(sunday[0][QStringLiteral("branchName")].toString(), QStringLiteral("fix/sooner"));
    EXPECT_EQ(sunday[0][QStringLiteral("projectId")].toString(), uuidText(site->id()));
    // A task without a branch has no branchName key at all.
    EXPECT_FALSE(sunday[1].toObject().contains(QStringLiteral("branchName")));
    // Sunday has 23 hours, so 72 hours after the start of 28 March is 01:00 on Monday, not
    // midnight. Days have to be stepped by calendar for Monday's plan to be found at its own
    // start.
    EXPECT_EQ(names(days[3][QStringLiteral("tasks")].toArray(), "title"), QStringList({"Later"}));
}

TEST_F(ReadRoutesTest, WeekStartsTodayTomorrowOrNow)
{
    // Without from, the week starts on the fixture's today, 10 June.
    EXPECT_EQ(json(send("GET", "/v1/week"))[0][QStringLiteral("day")].toString(), QStringLiteral("2025-06-10"));
    // The encoded blank is decoded and then trimmed, and the word is read in any case, as
    // readDayWord does.
    EXPECT_EQ(json(send("GET", "/v1/week?from=%20Tomorrow"))[0][QStringLiteral("day")].toString(),
              QStringLiteral("2025-06-11"));
    EXPECT_EQ(json(send("GET", "/v1/week?from=yesterday"))[0][QStringLiteral("day")].toString(),
              QStringLiteral("2025-06-09"));
}

} // namespace
