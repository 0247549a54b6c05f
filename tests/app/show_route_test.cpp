#include "window_routes.h"

#include "model/pull_request_cache.h"

using namespace Qt::StringLiterals;

namespace {

// POST show through the real router into a real window state.
class ShowRouteTest : public WindowRoutes {
protected:
    ShowRouteTest()
    {
        Project* tiles = backedProject(u"Tiles"_s);
        tiles->remote()->setProviderRaw(u"gitlab"_s);
        addChange(*forge, 7, u"PR_forge_7"_s);
        addChange(*tiles, 7, u"MR_tiles_7"_s);
        save();
    }

    void addChange(Project& project, int number, const QString& node)
    {
        auto* change = context->insert(ModelObject::make<PullRequestCache>());
        change->setNodeID(node);
        change->setNumber(number);
        change->setCreatedAt(now.addDays(-2));
        change->setProject(&project);
    }

    HTTPResponse show(const QByteArray& body) { return call(u"POST"_s, u"/v1/show"_s, body); }

    // What the window shows, in one line.
    QString shown() const
    {
        QStringList parts{rawText(state->place().benchSection()), rawText(state->place().benchView()),
                          rawText(state->place().tavrinTab())};
        for (const ProjectTask* task : all<ProjectTask>())
            if (state->modals().taskModalID() == task->id())
                parts << u"task "_s + task->title();
        for (const Project* project : all<Project>()) {
            if (state->place().openProjectID() == project->id())
                parts << u"page "_s + project->name();
            if (state->gate().gateProjectID() == project->id())
                parts << u"gate "_s + project->name() + u' ' + state->gate().gatePullRequestNodeID().value_or(u"-"_s);
        }
        return parts.join(u", "_s);
    }
};

TEST_F(ShowRouteTest, EachTargetComesUpInTheWindowByItsPrecedence)
{
    const struct {
        QByteArray body;
        QString reply;
        QString window;
    } cases[] = {
        {R"({"task": "glaze", "project": "Loom", "view": "week"})", u"“Glaze”"_s,
         u"planning, board, packages, task Glaze"_s},
        {R"({"project": "Kiln", "view": "week"})", u"Kiln"_s, u"planning, board, packages, page Kiln"_s},
        {R"({"project": "Forge", "change": 7})", u"#7 in the gate"_s,
         u"planning, board, packages, page Forge, gate Forge PR_forge_7"_s},
        {R"({"project": "Tiles", "change": 7, "view": "code"})", u"!7 in the gate"_s,
         u"planning, board, packages, page Tiles, gate Tiles MR_tiles_7"_s},
        {R"({"view": "Week"})", u"the week"_s, u"planning, week, packages"_s},
        {R"({"view": "LIST", "project": null})", u"the list"_s, u"planning, list, packages"_s},
        {R"({"view": "services"})", u"the services"_s, u"dashboard, board, services"_s},
        {R"({"view": "projects"})", u"the projects"_s, u"dashboard, board, projects"_s},
        {R"({"view": "code"})", u"the code"_s, u"code, board, packages"_s},
    };
    for (const auto& row : cases) {
        // A window as a new one starts: the choices it remembers put back.
        state->openSection(BenchSection::planning);
        state->place().setBenchView(BenchView::board);
        state->place().setTavrinTab(TavrinTab::packages);
        state->closeModals();
        const HTTPResponse reply = show(row.body);
        ASSERT_EQ(reply.status, 200) << row.body.constData() << reply.body.constData();
        EXPECT_EQ(json(reply).toObject(), (QJsonObject{{u"shown"_s, row.reply}})) << row.body.constData();
        EXPECT_EQ(shown().toStdString(), row.window.toStdString()) << row.body.constData();
    }
}

TEST_F(ShowRouteTest, TheStackKeepsTheTabItLastShowed)
{
    state->place().setTavrinTab(TavrinTab::services);
    ASSERT_EQ(show(R"({"view": "stack"})").status, 200);
    EXPECT_EQ(shown().toStdString(), "dashboard, board, services");
}

TEST_F(ShowRouteTest, ARefusalLeavesTheWindowAsItWas)
{
    const struct {
        QByteArray body;
        int status;
        QString error;
    } cases[] = {
        {R"({"change": 7, "view": "week"})", 400, u"A change is shown on its project: give the project too."_s},
        {R"({"project": "Forge", "change": 9})", 404, u"Forge has no open change 9. list_changes has them."_s},
        {R"({"project": "Forge", "change": "7"})", 400,
         u"Expected a JSON object with a project, a task, a change or a view."_s},
        {R"({"project": "Forge", "change": 7.5})", 400,
         u"Expected a JSON object with a project, a task, a change or a view."_s},
        {"not json", 400, u"Expected a JSON object with a project, a task, a change or a view."_s},
        {R"({"view": " week"})", 400, u"view is board, list, week, stack, packages, services or code."_s},
        {R"({"view": "gate"})", 400, u"view is board, list, week, stack, packages, services or code."_s},
        {R"({"task": "Kiln chores"})", 404,
         u"No task called 'Kiln chores'. list_tasks has a project's tasks and their ids."_s},
        {R"({"project": "Nowhere"})", 404, u"No project matched 'Nowhere'. list_projects has them."_s},
        {"{}", 400, u"Say what to show: a project, a task, a change or a view."_s},
    };
    state->place().setBenchView(BenchView::list);
    const QString before = shown();
    for (const auto& row : cases) {
        const HTTPResponse reply = show(row.body);
        EXPECT_EQ(reply.status, row.status) << row.body.constData();
        EXPECT_EQ(error(reply), row.error) << row.body.constData();
        EXPECT_EQ(shown().toStdString(), before.toStdString()) << row.body.constData();
    }
}

TEST_F(ShowRouteTest, OnlyTheFrontWindowShowsThingsAndWithoutAnyWindowNothingIsRead)
{
    withServerWindow = false;
    ASSERT_EQ(show(R"({"view": "week"})").status, 200);
    EXPECT_EQ(frontAsked, 1);

    withFrontWindow = false;
    const HTTPResponse reply = show("not even json");
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(error(reply), u"There's no window to show it in."_s);
}

} // namespace
