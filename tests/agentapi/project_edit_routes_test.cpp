// Project edits, completion and deletions through the agent API.

#include "route_test.h"

#include "model/remote_source.h"

namespace {

using namespace Qt::StringLiterals;

// Kiln is made by a member initializer, which runs after the base constructor has set the clock,
// so it exists before a test body starts.
class ProjectRoutes : public RouteTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    // Gives an empty string while nothing is logged, because constLast must not be called on an
    // empty list. A test whose route logged nothing then fails on the text instead of crashing.
    QString lastSummary() const
    {
        return changes.changes().isEmpty() ? QString() : changes.changes().constLast().summary;
    }
};

TEST_F(ProjectRoutes, TheEditedRecordLeavesThePackageCountsOut)
{
    // The one open task is what fills nextAction and status in the record expected below.
    addTask(*kiln, u"Glaze"_s);
    const HTTPResponse response = post(u"/v1/projects/update"_s, R"({"project":"kiln","name":"Kiln two"})");
    const QString id = uuidText(kiln->id());
    // Compared byte for byte, so the order of the keys and the escaped slashes count too, and an
    // extra key for package counts would fail the test.
    EXPECT_EQ(response.body,
              (u"{\"closingNote\":\"\",\"detail\":\"\",\"id\":\""_s + id +
               u"\",\"isComplete\":false,\"link\":\"tavrin:\\/\\/project\\/"_s + id +
               u"\",\"name\":\"Kiln two\",\"nextAction\":\"Glaze\",\"stage\":\"building\",\"status\":\"Glaze\","
               u"\"tasksDone\":0,\"tasksTotal\":1}"_s)
                  .toUtf8());
    EXPECT_EQ(lastSummary(), u"renamed it from \u201CKiln\u201D on \u201CKiln two\u201D"_s);
    EXPECT_TRUE(kiln->isUnseen());
}

TEST_F(ProjectRoutes, ReopeningAFinishedProjectClearsItsEndAndPutsItLast)
{
    Project* loom = addProject(u"Loom"_s, Stage::planning);
    // With Loom at 7, going last means Kiln must get 7 + 1 = 8.
    loom->setSortIndex(7);
    // Gives Kiln both an end date and a closing note, so the checks below show that each is
    // cleared.
    kiln->finish(now.addDays(-2), u"fired"_s);
    save();
    ASSERT_EQ(post(u"/v1/projects/update"_s, R"({"project":"Kiln","stage":"planning"})").status, 200);
    EXPECT_EQ(kiln->stage(), Stage::planning);
    EXPECT_EQ(kiln->completedAt(), std::nullopt);
    EXPECT_EQ(kiln->closingNote(), QString());
    EXPECT_EQ(kiln->sortIndex(), 8);
    EXPECT_EQ(lastSummary(), u"reopened it in Planning on \u201CKiln\u201D"_s);
}

TEST_F(ProjectRoutes, TakingAProjectOutOfItsCategory)
{
    kiln->setCategory(addCategory(u"Design"_s, 0));
    save();
    // A category made of white space alone counts as none; the project is unlinked rather than put
    // under a blank name.
    ASSERT_EQ(post(u"/v1/projects/update"_s, R"({"project":"Kiln","category":" \t"})").status, 200);
    EXPECT_EQ(kiln->category(), nullptr);
    EXPECT_EQ(lastSummary(), u"took it out of its category on \u201CKiln\u201D"_s);
}

TEST_F(ProjectRoutes, FinishingThenRewritingHowItWent)
{
    // No closingNote is sent: the project still finishes, at the fixture's present, with an empty
    // note.
    const HTTPResponse finished = post(u"/v1/projects/complete"_s, R"({"project":"Kiln"})");
    ASSERT_EQ(finished.status, 200);
    EXPECT_TRUE(object(finished).value(u"isComplete"_s).toBool());
    EXPECT_EQ(kiln->completedAt(), now);
    EXPECT_EQ(kiln->closingNote(), QString());
    EXPECT_EQ(lastSummary(), u"finished \u201CKiln\u201D"_s);

    // Clears the unseen mark before the second call, so that a mark found afterwards could only
    // come from rewriting the note.
    kiln->markSeen();
    save();
    ASSERT_EQ(post(u"/v1/projects/complete"_s, R"({"project":"Kiln","closingNote":"went well"})").status, 200);
    EXPECT_EQ(kiln->closingNote(), u"went well"_s);
    EXPECT_EQ(lastSummary(), u"wrote how \u201CKiln\u201D went"_s);
    EXPECT_FALSE(kiln->isUnseen()) << "a rewritten note leaves the unseen mark alone";
    // One change for finishing and one for the note: the second call is logged by itself.
    EXPECT_EQ(changes.changes().size(), 2);
}

TEST_F(ProjectRoutes, DeletionSummariesCountTheTasks)
{
    // The counts 0, 1 and 3 reach the three endings: no mention of tasks, the singular without a
    // number, and the plural with one.
    for (const auto& [count, ending] :
         {std::pair{0, u"\u201D"_s}, {1, u"\u201D and its task"_s}, {3, u"\u201D and its 3 tasks"_s}}) {
        Project* project = addProject(u"Bench "_s + QString::number(count));
        for (int i = 0; i < count; ++i)
            addTask(*project, u"Task "_s + QString::number(i));
        const HTTPResponse response =
            post(u"/v1/projects/delete"_s, (u"{\"project\":\"Bench "_s + QString::number(count) + u"\"}"_s).toUtf8());
        EXPECT_EQ(object(response).value(u"deleted"_s).toString(), u"Bench "_s + QString::number(count));
        EXPECT_EQ(lastSummary(), u"deleted the project \u201CBench "_s + QString::number(count) + ending);
    }
}

TEST_F(ProjectRoutes, AnUndoneDeletionBringsBackTheProjectItsTasksAndItsTime)
{
    // Read before the deletion, since kiln must not be used once its project is gone.
    const QUuid id = kiln->id();
    addTask(*kiln, u"Glaze"_s);
    addTask(*kiln, u"Fire"_s);
    addEntry(kiln, {{now.addSecs(-7200), now.addSecs(-3600)}});
    ASSERT_EQ(post(u"/v1/projects/delete"_s, R"({"project":"Kiln"})").status, 200);
    ASSERT_TRUE(all<Project>().isEmpty());

    ASSERT_EQ(undo().status, 200);
    ASSERT_EQ(all<Project>().size(), 1);
    // Fetched again instead of going through kiln: the id is what identifies the project, not the
    // address of the object.
    Project* back = all<Project>().constFirst();
    EXPECT_EQ(back->id(), id);
    EXPECT_EQ(back->liveTasks().size(), 2);
    ASSERT_EQ(all<TimeEntry>().size(), 1);
    // The entry must point at the restored project again, not merely exist beside it.
    EXPECT_EQ(all<TimeEntry>().constFirst()->project(), back);
}

TEST_F(ProjectRoutes, AProjectIsDeletableOnceItsRepositoryIsUnlinked)
{
    RemoteSource* remote =
        context->insert(ModelObject::make<RemoteSource>(u"brindle"_s, u"kiln"_s, QString(), Provider::github));
    kiln->setRemote(remote);
    addTask(*kiln, u"Glaze"_s);
    // A linked repository makes the route refuse with 403 and leave the project in place.
    EXPECT_EQ(post(u"/v1/projects/delete"_s, R"({"project":"Kiln"})").status, 403);
    EXPECT_EQ(all<Project>().size(), 1);

    kiln->disconnectRemote(*context);
    save();
    // The same request passes once the link is gone, and the project's task goes with it.
    EXPECT_EQ(post(u"/v1/projects/delete"_s, R"({"project":"Kiln"})").body, R"({"deleted":"Kiln"})");
    EXPECT_TRUE(all<Project>().isEmpty());
    EXPECT_TRUE(all<ProjectTask>().isEmpty());
}

TEST_F(ProjectRoutes, WithoutALogEveryRouteStillWrites)
{
    // Built by hand with only a context, a time and a calendar, so the route has no log to write
    // to.
    AgentAPI api;
    api.context = context.get();
    api.now = now;
    api.calendar = calendar;
    const HTTPResponse response =
        api.handle(HTTPRequest{u"POST"_s, u"/v1/projects/update"_s, {}, R"({"project":"Kiln","detail":"a kiln"})"});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(kiln->detail(), u"a kiln"_s);
    // The route has saved its own edit, so nothing is left pending in the context.
    EXPECT_FALSE(context->hasChanges());
    // This undo goes through the fixture's own API, whose log never heard of the edit, so there is
    // nothing to take back.
    EXPECT_EQ(undo().status, 404);
}

} // namespace
