#include "code_view_fixture.h"

#include "codeview/code_upkeep.h"

namespace {

// The upkeep of a section shown in a window that may or may not be on screen,
// its periodic read every few milliseconds; the reads it asks for are counted.
class CodeUpkeepTest : public CodeViewTest {
protected:
    CodeUpkeep::Options options()
    {
        return {.statusPace = std::chrono::milliseconds(20),
                .isOnScreen =
                    [this] {
                        ++m_ticks;
                        return m_onScreen;
                    },
                .readStatus =
                    [this](const std::optional<QString>& checkout) {
                        EXPECT_EQ(checkout, m_workspace.checkout());
                        ++m_reads;
                    }};
    }
    // Waits until the periodic read has come round `count` more times.
    void waitTicks(int count)
    {
        const int until = m_ticks + count;
        EXPECT_TRUE(waitUntil([&] { return m_ticks >= until; }));
    }

    bool m_onScreen = true;
    int m_ticks = 0;
    int m_reads = 0;
};

} // namespace

TEST_F(CodeUpkeepTest, ReadsTheStatusAtOnceThenOnlyWhileAWindowIsOnScreenAndAtEveryScan)
{
    linkRepository();
    CodeUpkeep upkeep(m_workspace, options());
    upkeep.appeared();
    EXPECT_EQ(m_reads, 1);
    waitTicks(2);
    EXPECT_GE(m_reads, 3);

    m_onScreen = false;
    int reads = m_reads;
    waitTicks(3);
    EXPECT_EQ(m_reads, reads) << "read while no window was on screen";
    // A scan that finds something new is read whatever is on screen.
    m_git.write(u"repo/README.md"_s, "# Changed\n");
    EXPECT_TRUE(waitUntil([&] { return m_reads > reads; }));

    // Gone from the screen: the periodic read stops; a timer of its own,
    // well past several paces, is the barrier.
    upkeep.disappeared();
    const int ticks = m_ticks;
    bool passed = false;
    QTimer::singleShot(std::chrono::milliseconds(200), [&] { passed = true; });
    EXPECT_TRUE(waitUntil([&] { return passed; }));
    EXPECT_EQ(m_ticks, ticks);
}

TEST_F(CodeUpkeepTest, TheRealReadFollowsTheCheckoutsFiles)
{
    linkRepository();
    CodeUpkeep upkeep(m_workspace, {.statusPace = std::chrono::milliseconds(20), .isOnScreen = [] { return true; }});
    upkeep.appeared();
    EXPECT_TRUE(waitUntil([&] { return m_workspace.git().state() && m_workspace.git().state()->unstaged.isEmpty(); }));
    m_git.write(u"repo/README.md"_s, "# Changed\n");
    EXPECT_TRUE(waitUntil([&] { return m_workspace.git().state() && m_workspace.git().state()->unstaged.size() == 1; }));
}

TEST_F(CodeUpkeepTest, BriefsTheAgentAboutTheProjectAndTheTaskOfTheBranch)
{
    m_git.git(repository(), {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/acme/widgets.git"_s});
    linkRepository();
    CodeUpkeep upkeep(m_workspace, options());
    upkeep.appeared();
    EXPECT_FALSE(m_workspace.activeFileShare().briefing());

    Project* project = addProject(u"Widgets"_s, u"Acme"_s, u"Widgets"_s);
    project->remote()->setCachedDefaultBranch(u"trunk"_s);
    auto task = ModelObject::make<ProjectTask>(u"Oil the gears"_s, u"Every one."_s, TaskColumn::doing,
                                               Priority::medium, NextKind::doIt, std::nullopt,
                                               QDateTime::currentDateTimeUtc(), 1.0);
    task->setProject(project);
    task->setBranchName(u"main"_s);
    upkeep.setProjects(m_projects);
    ASSERT_TRUE(m_workspace.activeFileShare().briefing());
    EXPECT_TRUE(m_workspace.activeFileShare().briefing()->startsWith(u"This checkout is the Tavrin project \u201CWidgets\u201D"_s));
    EXPECT_TRUE(m_workspace.activeFileShare().briefing()->contains(u"This branch is for its task \u201COil the gears\u201D"_s));
    EXPECT_TRUE(m_workspace.activeFileShare().briefing()->contains(u"You're on the branch main"_s));

    // Off the task's branch: no task, and how pull requests come back.
    task->setBranchName(u"gears"_s);
    upkeep.setProjects(m_projects);
    EXPECT_FALSE(m_workspace.activeFileShare().briefing()->contains(u"Oil the gears"_s));
    EXPECT_TRUE(m_workspace.activeFileShare().briefing()->contains(u"say it's ready on main"_s));

    upkeep.setProjects({});
    EXPECT_FALSE(m_workspace.activeFileShare().briefing());
}
