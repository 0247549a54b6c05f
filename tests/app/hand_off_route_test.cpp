/*
 * Sends hand-off requests through the router and compares the reply with what they leave behind:
 * the task's column and place, the request waiting in the window's code section, and the change
 * log. A task that has a branch is handed over before the reply, while one without a branch is
 * answered first and handed over once the namer calls back. The namer is installed on AgentHandoff
 * rather than on the fixture, so it outlives a test unless it is taken out again. Each test saves
 * its tasks before calling, so a later check for unsaved changes speaks of the route alone.
 */
#include "window_routes.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "support/wait_until.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// POST tasks/handoff through the real router and a real window state: the
// task moves where the bench's own hand-over puts it and the window's code
// section gets the agent's brief.
class HandOffRouteTest : public WindowRoutes {
protected:
    // The installed namer captures the fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { AgentHandoff::setBranchNamer({}); }

    // A namer that answers `name` on a later turn of the event loop, as the
    // agent command line does.
    void installNamer(const QString& name)
    {
        // The zero timer makes the answer come on a later turn of the loop, after the route has
        // returned. With receiver as its context, a pending timer is dropped when the fixture goes
        // away.
        AgentHandoff::setBranchNamer([this, name](const QString&, const std::optional<QString>&, BranchPrefix,
                                                  std::function<void(const QString&)> done) {
            ++namings;
            QTimer::singleShot(0, &receiver, [this, done, name] {
                done(name);
                // Counted after done returns, so a test that waits for this number sees whatever
                // done changed directly.
                ++answered;
            });
        });
    }

    HTTPResponse handOff(const QString& task) { return call(u"POST"_s, u"/v1/tasks/handoff"_s, task.toUtf8()); }

    // The default branch lets a task be handed over at once; pass std::nullopt to make the route
    // ask the namer.
    ProjectTask* onForge(const QString& title, TaskColumn column, std::optional<QString> branch = u"work/x"_s)
    {
        ProjectTask* task = addTask(*forge, title, column);
        task->setBranchName(branch);
        save();
        return task;
    }

    QObject receiver;
    int namings = 0;
    int answered = 0;
};

TEST_F(HandOffRouteTest, ATaskMovesToTheEndOfDoingFromToDoAndReviewAndStaysPutElsewhere)
{
    // Keeps Doing from being empty, so that its end differs from the start of an empty column.
    ProjectTask* working = onForge(u"Working"_s, TaskColumn::doing);
    const struct {
        TaskColumn from;
        TaskColumn to;
        bool keepsPlace;
    } cases[] = {
        {TaskColumn::todo, TaskColumn::doing, false},
        {TaskColumn::review, TaskColumn::doing, false},
        {TaskColumn::backlog, TaskColumn::backlog, true},
        {TaskColumn::doing, TaskColumn::doing, true},
    };
    for (const auto& row : cases) {
        const QString title = u"Task from "_s + rawText(row.from);
        ProjectTask* task = onForge(title, row.from);
        const double place = task->sortIndex();
        // Both numbers are read before the request, since the move itself changes them. Tasks
        // moved by earlier rows stay in Doing, so its end is worked out anew for each row.
        const double endOfDoing = forge->nextSortIndex(TaskColumn::doing);
        // Without this the request left by the row before would satisfy the checks below.
        state->codeRequests().setCodeRequest(std::nullopt);

        const HTTPResponse reply = handOff(u"{\"task\": \""_s + title + u"\"}"_s);
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        EXPECT_EQ(json(reply)[u"column"_s].toString(), rawText(row.to)) << title.toStdString();
        EXPECT_EQ(task->column(), row.to) << title.toStdString();
        EXPECT_EQ(task->sortIndex(), row.keepsPlace ? place : endOfDoing) << title.toStdString();
        // Handed over before the reply: the brief waits in the code section.
        ASSERT_TRUE(state->codeRequests().codeRequest()) << title.toStdString();
        ASSERT_TRUE(state->codeRequests().codeRequest()->handoff) << title.toStdString();
        EXPECT_EQ(state->codeRequests().codeRequest()->handoff->title, title) << title.toStdString();
        EXPECT_EQ(state->codeRequests().codeRequest()->handoff->branch, u"work/x"_s);
        EXPECT_EQ(state->codeRequests().codeRequest()->remotePath, u"brindle/forge"_s);
        EXPECT_EQ(state->place().benchSection(), BenchSection::code);
        // The entry cannot be undone: the log records the hand-off, but offers no way back from
        // it.
        EXPECT_EQ(changes.changes().last().summary, u"handed “"_s + title + u"” to an agent in Code"_s);
        EXPECT_FALSE(changes.changes().last().canUndo());
        EXPECT_FALSE(context->hasChanges()) << "the move is saved";
    }
    EXPECT_EQ(working->column(), TaskColumn::doing);
}

TEST_F(HandOffRouteTest, RefusalsChangeNothingAndStartNothing)
{
    onForge(u"Shipped"_s, TaskColumn::done);
    Project* dropped = backedProject(u"Dropped"_s);
    addTask(*dropped, u"On a dropped repo"_s);
    save();
    // Deleted in the store but not yet saved: counts as no repository.
    context->remove(dropped->remote());
    // Taken after the unsaved removal, so the comparison at the end covers the requests alone.
    const QStringList before = dump();
    const struct {
        QByteArray body;
        int status;
        QString error;
    } cases[] = {
        {R"({"task": "Shipped"})", 400, u"“Shipped” is done."_s},
        {R"({"task": "Glaze"})", 400,
         u"Only a task on a project with a repository can be handed to an agent — the agent works on a branch of it."_s},
        {R"({"task": "On a dropped repo"})", 400,
         u"Only a task on a project with a repository can be handed to an agent — the agent works on a branch of it."_s},
        {R"({"task": "Nothing like it"})", 404,
         u"No task called 'Nothing like it'. list_tasks has a project's tasks and their ids."_s},
        {R"({"task": 7})", 400, u"Expected a JSON object with a task."_s},
        {"[]", 400, u"Expected a JSON object with a task."_s},
    };
    // A body of the wrong shape, whether a number for the task or an array, gets the same 400; a
    // well-formed title that matches no task gets 404.
    for (const auto& row : cases) {
        const HTTPResponse reply = handOff(QString::fromUtf8(row.body));
        EXPECT_EQ(reply.status, row.status) << row.body.constData();
        EXPECT_EQ(error(reply), row.error) << row.body.constData();
    }
    // Checked once after all the rows, as a trace left by one of them would still be here.
    EXPECT_FALSE(state->codeRequests().codeRequest());
    EXPECT_EQ(state->place().benchSection(), BenchSection::planning);
    EXPECT_TRUE(changes.changes().isEmpty());
    EXPECT_EQ(dump(), before);
}

TEST_F(HandOffRouteTest, WithoutAnyWindowEvenAnEmptyBodyIsRefusedAsNoWindow)
{
    // With neither window to use, the route answers 503 before it looks at the body; otherwise the
    // empty body would be refused with a 400 as "[]" is.
    withServerWindow = false;
    withFrontWindow = false;
    const HTTPResponse reply = call(u"POST"_s, u"/v1/tasks/handoff"_s, QByteArray());
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(error(reply), u"There's no window to start an agent in."_s);
}

TEST_F(HandOffRouteTest, ATaskWithoutABranchRepliesAtOnceAndIsHandedOverWhenItsNameArrives)
{
    installNamer(u"fix-kiln-door"_s);
    ProjectTask* task = onForge(u"Fix the kiln door"_s, TaskColumn::todo, std::nullopt);
    // Leaves only the front window to choose, which the frontAsked count below confirms.
    withServerWindow = false;

    // The title is given in lower case while the task begins with a capital, so the match must
    // ignore case.
    const HTTPResponse reply = handOff(u"{\"task\": \"fix the kiln door\"}"_s);
    ASSERT_EQ(reply.status, 200);
    // The reply goes out before the name exists, so the field is left out, yet the task has
    // already moved to Doing.
    EXPECT_FALSE(json(reply).toObject().contains(u"branchName"_s));
    EXPECT_EQ(json(reply)[u"column"_s].toString(), u"doing"_s);
    EXPECT_EQ(wide.readStatus(), u"Asking Claude to name the branch…"_s);
    EXPECT_EQ(frontAsked, 1) << "the front window is the one handed to";
    EXPECT_FALSE(state->codeRequests().codeRequest());

    // Waiting turns the event loop, which lets the namer's timer fire and the hand-over finish.
    ASSERT_TRUE(waitUntil([&] { return state->codeRequests().codeRequest().has_value(); }));
    EXPECT_EQ(task->branchName(), u"fix-kiln-door"_s);
    EXPECT_EQ(state->codeRequests().codeRequest()->handoff->branch, u"fix-kiln-door"_s);
    EXPECT_EQ(namings, 1);
}

TEST_F(HandOffRouteTest, ABranchNameGitWouldRefuseIsNeitherKeptNorHandedToGit)
{
    ProjectTask* task = onForge(u"Glaze the rim"_s, TaskColumn::todo, std::nullopt);
    // Git would read the first as an option because of its leading dashes; its rules for ref names
    // forbid ".." and a ".lock" ending.
    for (const QString& name : {u"--upload-pack=touch /tmp/x"_s, u"rim..glaze"_s, u"rim.lock"_s}) {
        installNamer(name);
        // Something that must not happen cannot be waited for, so the test waits for the namer's
        // answer and then looks. The task still has no branch after a refused name, so each round
        // asks again.
        const int before = answered;
        ASSERT_EQ(handOff(u"{\"task\": \"Glaze the rim\"}"_s).status, 200);
        ASSERT_TRUE(waitUntil([&] { return answered > before; })) << name.toStdString();
        EXPECT_FALSE(task->branchName()) << name.toStdString();
        EXPECT_FALSE(state->codeRequests().codeRequest()) << name.toStdString();
    }
}

TEST_F(HandOffRouteTest, TheBatchUpgradeTaskGoesWithTheUpgradeAsTheStackKnowsItNow)
{
    // The project reference and the analysis share the repository's key, which ties the package to
    // this task's project.
    const QString key = forge->remote()->key();
    context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"Forge"_s, key));
    auto react = ModelObject::make<TavrinPackage>(QUuid::createUuid(), u"react"_s);
    react->setRegistry(u"npm"_s);
    // Three versions are in play: 17.0.2 is installed, 18.3.1 is the latest, and the task's title
    // says 18.0.0. The brief must name 18.3.1.
    react->setInstalledVersion(u"17.0.2"_s);
    react->setLatestVersion(u"18.3.1"_s);
    react->setProjects({u"Forge"_s});
    context->insert(react);
    auto clear = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), key, u"react"_s);
    clear->setStateRaw(u"clear"_s);
    clear->setBatchSafe(true);
    context->insert(clear);
    ProjectTask* batch = onForge(u"Upgrade react to 18.0.0"_s, TaskColumn::todo);
    // This key, not the title, marks the task as the batch upgrade.
    batch->setUpgradeKey(u"tavrin:batch"_s);
    onForge(u"Polish the rim"_s, TaskColumn::todo);
    save();

    ASSERT_EQ(handOff(u"{\"task\": \"Upgrade react to 18.0.0\"}"_s).status, 200);
    ASSERT_TRUE(state->codeRequests().codeRequest() && state->codeRequests().codeRequest()->handoff);
    // Built from the caches at this moment, not from the task's older title.
    const std::optional<QString> work = state->codeRequests().codeRequest()->handoff->work;
    ASSERT_TRUE(work);
    EXPECT_TRUE(work->contains(u"npm install react@18.3.1"_s)) << work->toStdString();

    // An ordinary task on the same project gets no upgrade work, and nothing is carried over from
    // the request before it.
    ASSERT_EQ(handOff(u"{\"task\": \"Polish the rim\"}"_s).status, 200);
    EXPECT_FALSE(state->codeRequests().codeRequest()->handoff->work);
}

TEST_F(HandOffRouteTest, WithoutAChangeLogTheHandOffStillGoesThrough)
{
    // The log is optional: without one the hand-off is simply not recorded.
    withLog = false;
    onForge(u"Quietly"_s, TaskColumn::todo);
    EXPECT_EQ(handOff(uR"({"task": "Quietly"})"_s).status, 200);
    EXPECT_TRUE(state->codeRequests().codeRequest());
}

} // namespace
