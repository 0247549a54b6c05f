/*
 * Renders the sidebar in several states, and a row's menu, under names that start with "sidebar-".
 * A test brings the workspace into a state, waits where a scan or the focus has to catch up, and
 * then hands the window or the menu to renderScreens.
 */
#include "sidebar_fixture.h"

#include "codeview/name_field.h"
#include "codeview/naming_row.h"
#include "support/render_screens.h"
#include "ui/standard_palette.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

using ScreenScope = CodeWorkspace::TreeScope;

class SidebarScreensTest : public SidebarTest {
protected:
    void render(const QString& name)
    {
        renderScreens(m_window, u"code"_s, name);
    }

    // Takes the changed files from one to four: src/main.c from the fixture, two new files and the
    // deleted README.md.
    void changeMore()
    {
        write(u"src/app/views/list.c"_s, "list\n");
        write(u"src/app/a-file-with-a-rather-long-name-for-the-row.c"_s, "long\n");
        QFile::remove(file(u"README.md"_s));
        rescanNow(*m_workspace);
        // A failed ASSERT here ends this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().changedFiles().size() == 4; }));
    }
};

TEST_F(SidebarScreensTest, TreeWithChangesInBothScopes)
{
    changeMore();
    m_workspace->open(u"src/main.c"_s, CodeWorkspace::TabKind::kept);
    render(u"sidebar-changed"_s);
    m_workspace->setTreeScope(ScreenScope::all);
    m_workspace->toggleFolder(u"docs"_s);
    // The keyboard on the folder above the selected file shows its ring.
    list().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return list().hasFocus(); }));
    QTest::keyClick(&list(), Qt::Key_Up);
    render(u"sidebar-all"_s);
}

TEST_F(SidebarScreensTest, NamingRowWithARefusal)
{
    m_workspace->startNaming(CodeWorkspace::Naming::Kind::file, u"src"_s, ItemKind::folder);
    NamingRow* row = list().namingRow();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(waitUntil([&] { return row->field().hasFocus(); }));
    // src already holds a main.c, so Return does not end the naming: it stays open with its
    // problem set, and that state is rendered.
    QTest::keyClicks(&row->field(), u"main.c"_s);
    QTest::keyClick(&row->field(), Qt::Key_Return);
    ASSERT_TRUE(m_workspace->naming() && m_workspace->naming()->problem);
    render(u"sidebar-naming"_s);
}

TEST_F(SidebarScreensTest, EmptyStates)
{
    // Puts the committed text back, which undoes the fixture's one change and leaves the scan with
    // no changed files.
    write(u"src/main.c"_s, "int main(void)\n{\n    return 0;\n}\n");
    rescanNow(*m_workspace);
    ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().changedFiles().isEmpty(); }));
    render(u"sidebar-nothing-changed"_s);
}

TEST_F(SidebarScreensTest, RowMenu)
{
    m_workspace->setTreeScope(ScreenScope::all);
    std::unique_ptr<QMenu> menu = menuOf(u"dir:src"_s);
    // A menu is a window of its own: it takes the look the way the app's
    // menus do, its palette and the kit's text at the text scale.
    renderScreens(*menu, u"code"_s, u"sidebar-row-menu"_s, [&](Theme theme, double scale) {
        const Look look = galleryLook(theme, scale);
        menu->setPalette(standardPalette(look));
        menu->setFont(GSFontModifier{GSFont::body, scale}.font());
        // Comes after the font, since the size the menu needs depends on it.
        menu->adjustSize();
    });
}

} // namespace
