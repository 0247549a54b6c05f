/*
 * Drives a sidebar with synthesized clicks and keys, then checks the result in two places: the
 * state of the workspace behind it and the rows its list shows. Input goes from a widget to the
 * workspace, and the widgets follow the workspace's state, so tests may start from either end.
 * Expected rows are written as depth and id, as in "1 src/main.c", with "dir:" before a folder's
 * id. Most tests begin with src/main.c changed and selected and the changed scope showing. Scans,
 * focus and file operations finish later, so their results are awaited before they are checked.
 */
#include "sidebar_fixture.h"

#include "codeview/git_panel.h"
#include "codeview/log_panel.h"
#include "codeview/naming_row.h"
#include "codeview/pull_requests_panel.h"
#include "codeview/sidebar_tab.h"
#include "codeview/sidebar_tabs.h"
#include "editor/search/search_panel.h"
#include "support/case_name.h"
#include "support/file_manager_stand_in.h"
#include "support/wait_until.h"
#include "ui/quiet_button.h"
#include "ui/segment_track.h"
#include "ui/styled_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

using SidebarScope = CodeWorkspace::TreeScope;
using SidebarMode = CodeWorkspace::SidebarMode;

// A path without a tab gives false too, so a false result proves a kept tab only beside a check
// that the path is selected.
bool isPreview(CodeWorkspace& workspace, const QString& path)
{
    const OpenFile* tab = workspace.openTabs().tab(path);
    return tab && tab->isPreview();
}

TEST_F(SidebarTest, ClicksOpenPreviewsDoubleClicksKeepAndFoldersTurn)
{
    // What a mouse sends for a double click: a click, then a second press
    // as a double click, and its release.
    const auto doubleClick = [&](QPoint at) {
        QTest::mouseClick(&list(), Qt::LeftButton, {}, at);
        // Built by hand so that exactly one double-click press follows the first click. sendEvent
        // delivers it before returning and takes no ownership, so an event on the stack will do.
        QMouseEvent second(QEvent::MouseButtonDblClick, at, list().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(&list(), &second);
        QTest::mouseRelease(&list(), Qt::LeftButton, {}, at);
    };
    m_workspace->setTreeScope(SidebarScope::all);
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:docs"_s, u"0 dir:src"_s, u"1 src/main.c"_s, u"0 README.md"_s}));

    click(u"README.md"_s);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"README.md"_s);
    EXPECT_TRUE(isPreview(*m_workspace, u"README.md"_s));

    // One point serves both clicks: opening a file from its row must not move the row away from
    // under the pointer.
    doubleClick(centreOf(u"src/main.c"_s));
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"src/main.c"_s);
    EXPECT_FALSE(isPreview(*m_workspace, u"src/main.c"_s));
    // The preview of the double click's first click took README's place.
    EXPECT_EQ(m_workspace->openTabs().tab(u"README.md"_s), nullptr);

    // A click on a file whose tab exists selects it and keeps it kept.
    click(u"README.md"_s);
    // README.md opens as a preview again in between, so this click has to change the selection and
    // cannot pass merely because src/main.c was still in front.
    click(u"src/main.c"_s);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"src/main.c"_s);
    EXPECT_FALSE(isPreview(*m_workspace, u"src/main.c"_s));

    click(u"dir:docs"_s);
    EXPECT_EQ(list().lineOf(u"docs/guide.md"_s), 1);
    click(u"dir:docs"_s);
    EXPECT_EQ(list().lineOf(u"docs/guide.md"_s), -1);
}

TEST_F(SidebarTest, TheKeyboardMovesOpensAndAsksForTheRowMenu)
{
    m_workspace->setTreeScope(SidebarScope::all);
    list().setFocus(Qt::TabFocusReason);
    // Focus may arrive only after events have run, and the keyboard's row is read right after
    // this.
    ASSERT_TRUE(waitUntil([&] { return list().hasFocus(); }));
    // The keyboard starts on the selected file.
    EXPECT_EQ(list().keyedId(), u"src/main.c"_s);

    QTest::keyClick(&list(), Qt::Key_Up);
    QTest::keyClick(&list(), Qt::Key_Up);
    EXPECT_EQ(list().keyedId(), u"dir:docs"_s);
    QTest::keyClick(&list(), Qt::Key_Right);
    EXPECT_TRUE(m_workspace->isFolderOpen(u"docs"_s));
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(list().keyedId(), u"docs/guide.md"_s);
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"docs/guide.md"_s);
    EXPECT_FALSE(isPreview(*m_workspace, u"docs/guide.md"_s));
    QTest::keyClick(&list(), Qt::Key_Up);
    // The step up comes first because Left is meant for the folder's row, and the keyboard was
    // still on the file inside it.
    QTest::keyClick(&list(), Qt::Key_Left);
    EXPECT_FALSE(m_workspace->isFolderOpen(u"docs"_s));
    // Up at the first row stays there.
    QTest::keyClick(&list(), Qt::Key_Up);
    EXPECT_EQ(list().keyedId(), u"dir:docs"_s);

    QTest::keyClick(&list(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Of the row menus only a folder's ends with this entry, so it shows that the menu was made
    // for the keyed row, docs.
    EXPECT_EQ(titles(*menu).last(), u"Collapse All"_s);
    menu->close();
}

TEST_F(SidebarTest, ScopesListTheirFilesWithTheChangedCountOnTheirTrack)
{
    // Read afresh after each change, as the sidebar draws it.
    const auto track = [&]() -> SegmentTrack& { return m_sidebar->scopeTrack(); };
    // Stops the test here if a segment is missing, since the lines below index both.
    ASSERT_EQ(track().segments().size(), 2);
    EXPECT_EQ(track().segments()[0], (SegmentTrack::Segment{u"CHANGED"_s, u"1"_s}));
    EXPECT_EQ(track().segments()[1], (SegmentTrack::Segment{u"ALL"_s, std::nullopt}));
    EXPECT_EQ(track().selectedIndex(), 0);
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:src"_s, u"1 src/main.c"_s}));

    // The rectangles are in the track's own coordinates, which is what mouseClick expects for a
    // position in that widget.
    QTest::mouseClick(&track(), Qt::LeftButton, {}, track().segmentRects()[1].center().toPoint());
    EXPECT_EQ(m_workspace->treeScope(), SidebarScope::all);
    EXPECT_EQ(track().selectedIndex(), 1);
    // The folder on the way to the change opens; the others start closed.
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:docs"_s, u"0 dir:src"_s, u"1 src/main.c"_s, u"0 README.md"_s}));
    EXPECT_TRUE(m_sidebar->emptyText().isEmpty());

    // Clean again: nothing to list in CHANGED, and no badge.
    write(u"src/main.c"_s, "int main(void)\n{\n    return 0;\n}\n");
    rescanNow(*m_workspace);
    // The track and the list are read only once the scan has reported no changes; before that they
    // would still show the old count.
    ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().changedFiles().isEmpty(); }));
    // With no changes the badge is absent altogether, not "0".
    EXPECT_EQ(track().segments()[0].badge, std::nullopt);
    QTest::mouseClick(&track(), Qt::LeftButton, {}, track().segmentRects()[0].center().toPoint());
    EXPECT_TRUE(list().rows().isEmpty());
    // The label comes from the scan itself, so the check holds whatever base the checkout is
    // compared with.
    EXPECT_EQ(m_sidebar->emptyText(),
              u"Nothing has changed since the "_s + m_workspace->checkoutScan().scan()->baseLabel + u'.');
    // isVisibleTo asks whether the note would show if the sidebar did, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_FALSE(m_sidebar->truncationNote().isVisibleTo(m_sidebar));
}

// Uses a workspace of its own, because the fixture's has already been given a checkout and the
// states before the first scan are gone there.
TEST_F(SidebarTest, ReadingShowsUntilTheFirstScanAndNothingWithoutACheckout)
{
    CodeWorkspace fresh(m_defaults, Drafts(m_drafts.path()), timing());
    CodeSidebar sidebar(fresh);
    EXPECT_EQ(sidebar.emptyText(), QString());
    fresh.openCheckout(checkout());
    // Checked straight after opening, before waitUntil lets events run and the scan's result
    // arrive.
    EXPECT_EQ(sidebar.emptyText(), u"Reading…"_s);
    ASSERT_TRUE(waitUntil([&] { return fresh.checkoutScan().scan().has_value(); }));
    EXPECT_EQ(sidebar.emptyText(), QString());
}

// One row and the menu expected for it, with the titles in menu order and "-" standing for a
// separator.
struct RowMenuCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    QString id;
    QStringList titles;
};

class SidebarRowMenus : public SidebarTest, public testing::WithParamInterface<RowMenuCase> {};

// Prepares one tree that has a folder, a file inside it and a deleted file, so the cases can share
// the same steps and differ only in the row they ask about.
TEST_P(SidebarRowMenus, OfferWhatAppliesToTheRowsItem)
{
    // A deleted file is listed but not on disk.
    QFile::remove(file(u"README.md"_s));
    rescanNow(*m_workspace);
    m_workspace->setTreeScope(SidebarScope::all);
    // The folder starts closed in this scope; unless it is opened, docs/guide.md has no row to
    // make a menu for.
    m_workspace->toggleFolder(u"docs"_s);
    ASSERT_TRUE(
        waitUntil([&] { return list().lineOf(u"README.md"_s) >= 0 && list().lineOf(u"docs/guide.md"_s) >= 0; }));
    EXPECT_EQ(titles(*menuOf(GetParam().id)), GetParam().titles);
}

// The deleted file loses the entries that need it on disk: showing, renaming, duplicating and
// trashing. Copying a path needs only the path, and a terminal only the folder. Collapse All is
// offered on the folder alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidebarRowMenus,
    testing::Values(RowMenuCase{"Folder",
                                u"dir:docs"_s,
                                {u"New File"_s, u"New Folder"_s, u"-"_s, u"Show in File Manager"_s,
                                 u"Open in Terminal"_s, u"-"_s, u"Copy Path"_s, u"Copy Relative Path"_s, u"-"_s, u"Rename"_s, u"Duplicate"_s, u"-"_s,
                                 u"Move to Trash"_s, u"-"_s, u"Collapse All"_s}},
                    RowMenuCase{"File",
                                u"docs/guide.md"_s,
                                {u"New File"_s, u"New Folder"_s, u"-"_s, u"Show in File Manager"_s,
                                 u"Open in Terminal"_s, u"-"_s, u"Copy Path"_s, u"Copy Relative Path"_s, u"-"_s, u"Rename"_s, u"Duplicate"_s, u"-"_s,
                                 u"Move to Trash"_s}},
                    RowMenuCase{"DeletedFile",
                                u"README.md"_s,
                                {u"New File"_s, u"New Folder"_s, u"-"_s, u"Open in Terminal"_s, u"-"_s, u"Copy Path"_s,
                                 u"Copy Relative Path"_s}},
                    RowMenuCase{"List", u""_s, {u"New File"_s, u"New Folder"_s}}),
    CaseName{});

TEST_F(SidebarTest, MenusAreEmptyWithoutACheckout)
{
    CodeWorkspace fresh(m_defaults, Drafts(m_drafts.path()), timing());
    FileTreeList shown(fresh);
    // Line -1 stands for no row. The caller owns the menu that makeMenu returns, hence the
    // unique_ptr.
    EXPECT_TRUE(std::unique_ptr<QMenu>(shown.makeMenu(-1))->isEmpty());
}

TEST_F(SidebarTest, RowMenuEntriesActOnTheirItem)
{
    m_workspace->setTreeScope(SidebarScope::all);
    m_workspace->toggleFolder(u"docs"_s);
    // Has to be running before Show in File Manager is triggered, so that it receives the request.
    FileManagerStandIn fileManager;
    ASSERT_TRUE(fileManager.isRunning());

    entry(*menuOf(u"docs/guide.md"_s), u"Copy Path"_s)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), file(u"docs/guide.md"_s));
    entry(*menuOf(u"docs/guide.md"_s), u"Copy Relative Path"_s)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"docs/guide.md"_s);
    entry(*menuOf(u"dir:src"_s), u"Show in File Manager"_s)->trigger();
    EXPECT_TRUE(waitUntil([&] { return !fileManager.shown().isEmpty(); }));
    EXPECT_EQ(fileManager.shown(), QStringList{QUrl::fromLocalFile(file(u"src"_s)).toString()});
    // A folder's terminal starts in it, a file's in the file's folder.
    QStringList terminalFolders;
    // The signal comes during the trigger, so the list is complete without waiting. Its folders
    // are relative to the checkout: "docs" for docs/guide.md.
    QObject::connect(m_workspace.get(), &CodeWorkspace::terminalAsked, m_workspace.get(),
                     [&](const QString& folder) { terminalFolders.append(folder); });
    entry(*menuOf(u"dir:src"_s), u"Open in Terminal"_s)->trigger();
    entry(*menuOf(u"docs/guide.md"_s), u"Open in Terminal"_s)->trigger();
    entry(*menuOf(u"README.md"_s), u"Open in Terminal"_s)->trigger();
    EXPECT_EQ(terminalFolders, (QStringList{u"src"_s, u"docs"_s, u""_s}));

    // New File on a file names beside it, right under its folder's row.
    entry(*menuOf(u"docs/guide.md"_s), u"New File"_s)->trigger();
    // The naming row has depth 1, that of the file it will sit beside. Only the first three rows
    // matter here.
    EXPECT_EQ(shownLines().mid(0, 3), (QStringList{u"0 dir:docs"_s, u"1 naming"_s, u"1 docs/guide.md"_s}));

    entry(*menuOf(u"docs/guide.md"_s), u"Duplicate"_s)->trigger();
    // The copy's name gets " copy" before its extension, so guide.md gives "guide copy.md". The
    // row must be there before the next line can ask for its menu.
    ASSERT_TRUE(waitUntil([&] { return list().lineOf(u"docs/guide copy.md"_s) >= 0; }));
    entry(*menuOf(u"docs/guide copy.md"_s), u"Move to Trash"_s)->trigger();
    ASSERT_TRUE(waitUntil([&] { return list().lineOf(u"docs/guide copy.md"_s) < 0; }));
    EXPECT_FALSE(QFile::exists(file(u"docs/guide copy.md"_s)));
}

// Each scope remembers its own open folders: collapsing ALL leaves src open in CHANGED, where it
// takes a second Collapse All to close it.
TEST_F(SidebarTest, CollapseAllClosesEveryFolderOfTheScope)
{
    m_workspace->setTreeScope(SidebarScope::all);
    m_workspace->toggleFolder(u"docs"_s);
    // Makes sure that two folders are open, docs by the toggle and src on the way to the change,
    // so that closing just the clicked one would fail.
    ASSERT_TRUE(m_workspace->isFolderOpen(u"src"_s));
    entry(*menuOf(u"dir:docs"_s), u"Collapse All"_s)->trigger();
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:docs"_s, u"0 dir:src"_s, u"0 README.md"_s}));

    m_workspace->setTreeScope(SidebarScope::changed);
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:src"_s, u"1 src/main.c"_s}));
    entry(*menuOf(u"dir:src"_s), u"Collapse All"_s)->trigger();
    EXPECT_EQ(shownLines(), (QStringList{u"0 dir:src"_s}));
}

TEST_F(SidebarTest, TabsSwitchThePanelAndTheSearchTabFocusesItsField)
{
    const QList<SidebarTab*>& tabs = m_sidebar->tabs().tabs();
    ASSERT_EQ(tabs.size(), 5);
    EXPECT_TRUE(tabs[0]->isActive());

    int changes = 0;
    QObject::connect(m_workspace.get(), &CodeWorkspace::sidebarChanged, m_workspace.get(), [&] { ++changes; });
    // The files tab is already active, so clicking it must not announce a change.
    QTest::mouseClick(tabs[0], Qt::LeftButton);
    EXPECT_EQ(changes, 0);

    QTest::mouseClick(tabs[1], Qt::LeftButton);
    EXPECT_EQ(m_workspace->sidebarMode(), SidebarMode::search);
    EXPECT_TRUE(tabs[1]->isActive());
    EXPECT_FALSE(m_sidebar->scopeTrack().isVisibleTo(m_sidebar));
    ASSERT_TRUE(waitUntil([&] { return m_sidebar->searchPanel().queryField().hasFocus(); }));
    // Clicked again while lit, it still asks for the field.
    list().setFocus();
    // A counter rather than a flag: asking again while search is already showing still makes a new
    // value, which the mode alone could not signal.
    const int focus = m_workspace->searchFocus();
    QTest::mouseClick(tabs[1], Qt::LeftButton);
    EXPECT_EQ(m_workspace->searchFocus(), focus + 1);
    ASSERT_TRUE(waitUntil([&] { return m_sidebar->searchPanel().queryField().hasFocus(); }));

    QTest::mouseClick(tabs[2], Qt::LeftButton);
    EXPECT_TRUE(tabs[2]->isActive());
    // In the order of the tabs from index 2 on, so the panel of tab 3 is panels[1] and that of tab
    // 4 is panels[2].
    const std::array<QWidget*, 3> panels{&m_sidebar->gitPanel(), &m_sidebar->pullsPanel(), &m_sidebar->logPanel()};
    EXPECT_TRUE(panels[0]->isVisibleTo(m_sidebar));
    for (int index = 3; index < 5; ++index) {
        QTest::mouseClick(tabs[index], Qt::LeftButton);
        EXPECT_TRUE(tabs[index]->isActive());
        EXPECT_TRUE(panels[index - 2]->isVisibleTo(m_sidebar));
    }

    // Set on the workspace instead of by a click, to show that the sidebar follows a mode changed
    // elsewhere.
    m_workspace->setSidebarMode(SidebarMode::files);
    EXPECT_TRUE(m_sidebar->list().isVisibleTo(m_sidebar));
    EXPECT_TRUE(m_sidebar->scopeTrack().isVisibleTo(m_sidebar));

    QTest::mouseClick(&m_sidebar->tabs().hideButton(), Qt::LeftButton);
    // Whether the browser shows is kept in the workspace's layout, so that is where hiding and
    // showing are checked.
    EXPECT_FALSE(m_workspace->layout().flag(CodeLayout::Flag::showsBrowser));
    // Search shows the browser again on its panel in one step.
    QTest::mouseClick(tabs[1], Qt::LeftButton);
    EXPECT_TRUE(m_workspace->layout().flag(CodeLayout::Flag::showsBrowser));
}

} // namespace

namespace {

// A divider's drag stores the layout at every step; the tree is not worked
// out again for it, only for a new scope.
TEST_F(SidebarTest, LayoutStepsOtherThanTheScopeLeaveTheRowsAlone)
{
    // The address of the rows' storage, kept only for comparison and never read through. The same
    // address afterwards means that the list still holds the same rows, where comparing contents
    // would also accept an equal list worked out again.
    const FileTree::Row* shown = list().rows().constData();
    m_workspace->layout().setSize(300, CodeLayout::Size::browserWidth);
    // A second width, so that this step changes the layout too, as the next step of a drag would.
    m_workspace->layout().setSize(301, CodeLayout::Size::browserWidth);
    EXPECT_EQ(list().rows().constData(), shown);
    m_workspace->setTreeScope(CodeWorkspace::TreeScope::all);
    EXPECT_NE(list().rows().constData(), shown);
}

} // namespace
