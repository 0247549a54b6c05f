#include "code/workspace/agent_signal.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/uuid_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A project on the forge whose default branch is "trunk", and a task of it.
struct Briefed {
    Briefed()
    {
        project->setRemote(remote.get());
        task->setIssueRef(u"#42"_s);
    }

    std::shared_ptr<Project> project = ModelObject::make<Project>(
        u"Kiln"_s, nullptr, Stage::building, u"  A kiln controller.\n"_s, QDateTime(), std::nullopt, QString());
    std::shared_ptr<RemoteSource> remote = [] {
        auto made = ModelObject::make<RemoteSource>(u"acme"_s, u"kiln"_s, u"R_1"_s, Provider::github);
        made->setCachedDefaultBranch(u"trunk"_s);
        return made;
    }();
    std::shared_ptr<ProjectTask> task =
        ModelObject::make<ProjectTask>(u"Fire the glaze"_s, u"Cone 6.\n"_s, TaskColumn::doing, Priority::medium,
                                       NextKind::doIt, std::nullopt, QDateTime(), 1.0);
};

} // namespace

TEST(AgentSignalProject, NamesTheProjectAndTheTaskOfTheBranchOrHowChangesComeBack)
{
    Briefed b;
    const QString opening = u"This checkout is the Tavrin project \u201CKiln\u201D (project id "_s +
                            uuidText(b.project->id()) + u").\nWhat it is, and what done looks like: A kiln controller.\n"_s;
    // A task on its branch: how to work on it, and no word on pull requests.
    b.task->setBranchName(u"glaze"_s);
    const QString onTask = AgentSignal::projectContext(*b.project, b.task.get(), u"glaze"_s);
    EXPECT_TRUE(onTask.startsWith(opening)) << onTask.toStdString();
    EXPECT_TRUE(onTask.contains(u"This branch is for its task \u201CFire the glaze\u201D (task id "_s +
                                uuidText(b.task->id()) + u"), from issue #42.\nYou're on the branch glaze,"_s));
    EXPECT_TRUE(onTask.endsWith(u"\nThe task's note: Cone 6.\n"_s)) << onTask.toStdString();
    EXPECT_FALSE(onTask.contains(u"Pull requests come back"_s));

    // No task, off the default branch: the pull-request policy; on it, none.
    const QString offDefault = AgentSignal::projectContext(*b.project, nullptr, u"glaze"_s);
    EXPECT_TRUE(offDefault.contains(u"say it's ready on glaze, and"_s)) << offDefault.toStdString();
    EXPECT_EQ(AgentSignal::projectContext(*b.project, nullptr, u"trunk"_s), opening);
    EXPECT_EQ(AgentSignal::projectContext(*b.project, nullptr, std::nullopt), opening);

    // A long description is quoted up to 1,500 characters.
    b.project->setDetail(QString(2000, u'x'));
    const QString longer = AgentSignal::projectContext(*b.project, nullptr, std::nullopt);
    EXPECT_TRUE(longer.contains(QString(1500, u'x') + u'\n'));
    EXPECT_FALSE(longer.contains(QString(1501, u'x')));
}
