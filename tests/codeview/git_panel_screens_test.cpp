#include "git_panel_fixture.h"

#include "codeview/git_commit_box.h"
#include "support/render_screens.h"

#include <QPlainTextEdit>

#include <latch>

using namespace Qt::StringLiterals;

namespace {

class GitPanelScreensTest : public GitPanelTest {
protected:
    void render(const QString& name) { renderScreens(m_window, u"panels"_s, name); }
};

TEST_F(GitPanelScreensTest, EmptyBusyProblemAndFull)
{
    openPanel();
    render(u"git-panel-empty"_s);

    // Busy: a push, which offers Stop, held until the screens are taken.
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 1; }));
    // The operation waits on this latch while the test renders, so it must be counted down before
    // idle, which would otherwise wait in vain. Both sides share ownership of it.
    auto release = std::make_shared<std::latch>(1);
    git().perform(u"Pushing…"_s, [release](const QString&, std::stop_token) {
        release->wait();
        return GitCommand::Result::success();
    });
    render(u"git-panel-busy"_s);
    release->count_down();
    ASSERT_TRUE(idle());

    // A failure's text, long enough to wrap.
    git().perform(u"Committing…"_s, [](const QString&) {
        return GitCommand::Result::failure(u"fatal: Unable to create '/home/someone/projects/repo/.git/index.lock': "
                                           u"File exists. Another git process seems to be running in this "
                                           u"repository."_s);
    });
    ASSERT_TRUE(waitUntil([&] { return git().problem().has_value() && !git().busy(); }));
    render(u"git-panel-problem"_s);
    // Cleared so that the failure does not show in the next screen.
    git().clearProblem();

    // Full: a merge stopped on conflicts, with staged and changed files of
    // every kind, a renamed one and a long folder, and the keyboard on a row.
    conflictedMerge();
    write(u"docs/guide.md"_s, "guide\n");
    m_git.git(checkout(), {u"add"_s, u"docs/guide.md"_s});
    m_git.git(checkout(), {u"mv"_s, u"src/main.c"_s, u"src/entry.c"_s});
    write(u"a/deeply/nested/folder/with/a/long/name/file.txt"_s, "x\n");
    QFile::remove(file(u"README.md"_s));
    // The added guide and the renamed source are the two staged entries waited for.
    ASSERT_TRUE(settle([](const GitState& state) { return state.operation && state.staged.size() >= 2; }));
    m_panel->commitBox().field().setPlainText(u"Merge the other side"_s);
    list().setFocus(Qt::TabFocusReason);
    // The first Down reaches the section's header, the second the file below it.
    QTest::keyClick(&list(), Qt::Key_Down);
    QTest::keyClick(&list(), Qt::Key_Down);
    render(u"git-panel-full"_s);
}

TEST_F(GitPanelScreensTest, Bisecting)
{
    const QString start = m_git.git(checkout(), {u"rev-parse"_s, u"HEAD"_s});
    for (const char* message : {"second", "third", "fourth"}) {
        write(u"notes.txt"_s, message);
        m_git.commit(u"repo"_s, QString::fromUtf8(message));
    }
    // HEAD is the bad end and the commit from before the loop the good one, which leaves commits
    // between them to test.
    m_git.git(checkout(), {u"bisect"_s, u"start"_s, u"HEAD"_s, start});
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.operation.has_value(); }));
    render(u"git-panel-bisect"_s);
}

} // namespace
