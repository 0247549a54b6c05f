/*
 * Checks the page shown while no repository is linked: it offers clones found on the computer,
 * matched to the user's projects, and a button to choose a folder. The fixture below makes a real
 * clone in a temporary home folder and lets the workspace's discovery find it, so rows appear the
 * way they do in use. Linking, by mouse, keyboard or folder choice, is checked in the workspace's
 * links, and the page then hides after a delay. The function that asks for a folder is replaced,
 * so no system dialog opens.
 */
#include "code_view_fixture.h"

#include "codeview/code_welcome.h"
#include "codeview/discovered_row.h"
#include "support/render_screens.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"

#include <QTest>


TEST_F(CodeViewTest, AFoundCloneTakesTheFirstProjectOfItsRepository)
{
    // Two projects name the same repository, and the first differs from the clone's "potter/kiln"
    // in case. That the first is returned shows both that case doesn't count and that the earlier
    // project wins.
    addProject(u"Kiln"_s, u"Potter"_s, u"Kiln"_s);
    addProject(u"Kiln again"_s, u"potter"_s, u"kiln"_s);
    addProject(u"Glaze"_s, u"potter"_s, u"glaze"_s);
    const DiscoveredClone kiln{u"/home/a/kiln"_s, u"potter/kiln"_s};
    const DiscoveredClone other{u"/home/a/other"_s, u"potter/other"_s};
    EXPECT_EQ(CodeWelcome::project(kiln, m_projects), m_projects[0]);
    // The same owner is not enough: "potter/other" matches neither "kiln" nor "glaze".
    EXPECT_EQ(CodeWelcome::project(other, m_projects), nullptr);
}

// Adds a home folder with one clone in it to the code view fixture. A test calls findClone() when
// it wants the row to appear, before or after it builds the view.
class CodeWelcomeTest : public CodeViewTest {
protected:
    // Makes a clone of the repository in the usual folders of a home folder
    // and has the workspace find it.
    void findClone()
    {
        m_git.git(repository(), {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/potter/kiln.git"_s});
        m_git.git(m_git.root(), {u"clone"_s, u"--quiet"_s, repository(), m_git.path(u"home/src/kiln"_s)});
        // A clone's origin is the folder it was cloned from, here a local path. It is pointed at
        // the hosted address because discovery is asked for "potter/kiln", which the local path
        // does not name.
        m_git.git(m_git.path(u"home/src/kiln"_s),
                  {u"remote"_s, u"set-url"_s, u"origin"_s, u"https://github.com/potter/kiln.git"_s});
        // The changed HOME covers only the call that starts the search and is put back before the
        // results are awaited, so the rest of the process sees the real one again.
        qputenv("HOME", QFile::encodeName(m_git.path(u"home"_s)));
        m_workspace.repositories().discoverClones({u"potter/kiln"_s});
        qputenv("HOME", m_home);
        // A failed ASSERT leaves only this helper, not the test that called it. The callers that
        // use a row therefore check the number of rows themselves.
        ASSERT_TRUE(waitUntil([&] { return !m_workspace.cloneDiscovery().discovered().isEmpty(); }));
    }

    // Read while the fixture is constructed, before a test can change HOME, so this is the value
    // to restore.
    QByteArray m_home = qgetenv("HOME");
};

TEST_F(CodeWelcomeTest, OffersTheClonesFoundAndAClickOnARowLinksIt)
{
    CodeView& view = makeView();
    CodeWelcome& welcome = *view.welcome();
    EXPECT_TRUE(welcome.rows().isEmpty());
    EXPECT_FALSE(welcome.problem()->isVisible());

    addProject(u"Kiln"_s, u"potter"_s, u"kiln"_s, 3);
    view.setProjects(m_projects);
    findClone();
    ASSERT_EQ(welcome.rows().size(), 1);
    DiscoveredRow* row = welcome.rows().first();
    // The row bears the project's name, "Kiln", and not the folder's, "kiln".
    EXPECT_EQ(row->name(), u"Kiln"_s);
    EXPECT_TRUE(row->isVisible());

    // A click on the name, not only on "Add", links the clone.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));
    ASSERT_EQ(m_workspace.repoLinks().links().size(), 1);
    EXPECT_EQ(m_workspace.repoLinks().links().first().path, m_git.path(u"home/src/kiln"_s));
    EXPECT_TRUE(waitUntil([&] { return !view.welcome()->isVisible(); }));
}

TEST_F(CodeWelcomeTest, TheKeyboardReachesTheRowsAndTheButton)
{
    CodeView& view = makeView();
    findClone();
    CodeWelcome& welcome = *view.welcome();
    ASSERT_EQ(welcome.rows().size(), 1);
    // No project matches: the folder names the row.
    EXPECT_EQ(welcome.rows().first()->name(), u"kiln"_s);
    // Qt reports a focus widget only while one of the application's windows is active, so the key
    // presses below would have no target without this.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    welcome.rows().first()->setFocus(Qt::TabFocusReason);
    // One Tab leads from the row to the button below, so the whole row is a single stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), welcome.addButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), welcome.rows().first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(m_workspace.repoLinks().links().size(), 1);
}

TEST_F(CodeWelcomeTest, AddARepositoryLinksTheChosenFolderOrSaysWhyNot)
{
    CodeView& view = makeView();
    CodeWelcome& welcome = *view.welcome();
    // The replaced function reads this by reference at each call, so assigning it changes the next
    // answer. An empty string stands for a cancelled dialog.
    QString chosen = m_git.root();
    int asked = 0;
    m_workspace.repositories().chooseFolder = [&](const QString&, const QString&) -> std::optional<QString> {
        ++asked;
        return chosen.isEmpty() ? std::nullopt : std::optional(chosen);
    };
    // A folder that is no repository: the welcome stays and says why.
    QTest::mouseClick(welcome.addButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_workspace.repoLinks().links().isEmpty());
    EXPECT_TRUE(welcome.problem()->isVisible());
    EXPECT_FALSE(welcome.problem()->text().isEmpty());
    // Cancelled: nothing changes.
    chosen.clear();
    QTest::mouseClick(welcome.addButton(), Qt::LeftButton);
    EXPECT_TRUE(m_workspace.repoLinks().links().isEmpty());
    // A failed and a cancelled choice must not block the page: the same button still links a
    // proper folder.
    chosen = repository();
    QTest::mouseClick(welcome.addButton(), Qt::LeftButton);
    EXPECT_EQ(m_workspace.repoLinks().links().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return !view.welcome()->isVisible(); }));
}

TEST_F(CodeWelcomeTest, RendersTheWelcome)
{
    CodeView& view = makeView({1000, 640});
    addProject(u"Kiln"_s, u"potter"_s, u"kiln"_s, 3);
    view.setProjects(m_projects);
    findClone();
    const auto look = [&](Theme theme, double scale) {
        LookScope::set(&view, Look{theme == Theme::dark ? Palette::darkTavrin() : Palette::lightTavrin(), theme, scale});
    };
    renderScreens(view, u"code"_s, u"welcome-clones"_s, look);
    // The root folder holds the repositories but is none itself, so choosing it brings up the
    // problem text for the second set of screens.
    m_workspace.repositories().chooseFolder = [&](const QString&, const QString&) {
        return std::optional(m_git.root());
    };
    m_workspace.repositories().chooseRepository();
    ASSERT_TRUE(view.welcome()->problem()->isVisible());
    renderScreens(view, u"code"_s, u"welcome-problem"_s, look);
}
