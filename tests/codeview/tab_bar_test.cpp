/*
 * Drives the tab bar of the main pane with clicks, keys and menu entries, and compares the buttons
 * with the workspace's open tabs. Tests open files through the fixture, act on a button or on the
 * workspace, then read the result from the other side: a click must change the selected path, and
 * a selection must change what the bar shows. Questions about unsaved edits are answered from
 * m_answers, and the paths asked about are collected in m_asked. Where hovering, activation or
 * scrolling may take time, the test waits for the state before it goes on.
 */
#include "main_pane_fixture.h"

#include "codeview/tab_bar.h"
#include "codeview/tab_button.h"
#include "codeview/tab_close_button.h"
#include "codeview/tab_mark.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "ui/colour_dot.h"
#include "ui/command_keys.h"
#include "ui/status_colors.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

class TabBarTest : public MainPaneTest {
protected:
    TabBar& bar() const { return m_pane->tabBar(); }
    TabButton& button(const QString& path) const
    {
        TabButton* found = bar().button(path);
        EXPECT_NE(found, nullptr) << path.toStdString();
        return *found;
    }

    // The paths in the order of the buttons, so that a comparison checks the order of the tabs as
    // well as which are there.
    QStringList paths() const
    {
        QStringList paths;
        for (TabButton* each : bar().buttons())
            paths.append(each->tab()->path());
        return paths;
    }

    // The entries of a tab's menu, "-" for a divider.
    static QStringList entries(QMenu& menu)
    {
        QStringList entries;
        for (QAction* action : menu.actions())
            entries.append(action->isSeparator() ? u"-"_s : action->text());
        return entries;
    }

    // Triggers an entry of a freshly built menu without showing it. The menu is held here and goes
    // when this returns.
    static void choose(TabButton& button, const QString& entry)
    {
        std::unique_ptr<QMenu> menu(button.makeMenu(nullptr));
        for (QAction* action : menu->actions())
            if (action->text() == entry) {
                action->trigger();
                // Leaves at once: the entry has done its work, and going on would end in the
                // failure below.
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }

    // Sends the first combination of `keys` to the pane; any later ones of a longer sequence are
    // left out.
    void press(QKeySequence keys)
    {
        const QKeyCombination combination = keys[0];
        QTest::keyClick(m_pane.get(), combination.key(), combination.keyboardModifiers());
    }
};

TEST_F(TabBarTest, APreviewLeansUntilADoubleClickKeepsIt)
{
    open(u"README.md"_s, CodeWorkspace::TabKind::preview);
    TabButton& preview = button(u"README.md"_s);
    EXPECT_TRUE(preview.isSlanted());
    EXPECT_EQ(preview.toolTip(), u"README.md \u2014 preview; double-click or edit to keep it open"_s);
    std::unique_ptr<QMenu> menu(preview.makeMenu(nullptr));
    // "Keep Open" and the divider before it are there for a preview; the second list below, taken
    // once the tab is kept, ends without them.
    EXPECT_EQ(entries(*menu), (QStringList{u"Close"_s, u"Close Others"_s, u"Close All"_s, u"-"_s,
                                           u"Open in New Window"_s, u"-"_s, u"Keep Open"_s}));

    QTest::mouseDClick(&preview, Qt::LeftButton);

    // The double click must reach the workspace's tab as well as the button's slant, its tooltip
    // and a newly made menu.
    EXPECT_FALSE(m_workspace->openTabs().tab(u"README.md"_s)->isPreview());
    EXPECT_FALSE(preview.isSlanted());
    EXPECT_EQ(preview.toolTip(), u"README.md"_s);
    menu.reset(preview.makeMenu(nullptr));
    EXPECT_EQ(entries(*menu), (QStringList{u"Close"_s, u"Close Others"_s, u"Close All"_s, u"-"_s,
                                           u"Open in New Window"_s}));
}

TEST_F(TabBarTest, AClickSelectsAndTheKeysGoRoundBothWays)
{
    open(u"README.md"_s);
    open(u"src/main.c"_s);
    add({{u"notes.txt"_s, "notes\n"}});
    open(u"notes.txt"_s);
    ASSERT_EQ(paths(), (QStringList{u"README.md"_s, u"src/main.c"_s, u"notes.txt"_s}));
    EXPECT_TRUE(button(u"notes.txt"_s).isActive());

    // notes.txt is the last of three tabs, so the next one wraps round to README.md, the first.
    // Going back from there wraps the other way, to notes.txt again.
    press(CommandKeys::keys(CommandKeys::Command::nextTab));
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"README.md"_s);
    EXPECT_TRUE(button(u"README.md"_s).isActive());
    EXPECT_FALSE(button(u"notes.txt"_s).isActive());
    // Shift turns Tab into Backtab, as a keyboard sends it.
    QTest::keyClick(m_pane.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"notes.txt"_s);

    click(&button(u"src/main.c"_s));
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"src/main.c"_s);

    // Typing in the file, the keys still go round.
    m_pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pane.get()));
    UnifiedTextView& text = m_pane->editor().view()->textView();
    text.setFocus(Qt::OtherFocusReason);
    // Sent to the text view itself and not to the pane, so this passes only if the keys get
    // through from inside the editor. From src/main.c in the middle, the next tab is notes.txt.
    QTest::keyClick(&text, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"notes.txt"_s);
}

TEST_F(TabBarTest, TheKeyboardReachesEveryTabAndItsCloseButton)
{
    open(u"README.md"_s);
    open(u"src/main.c"_s);
    // The order in which Tab should visit the bar: a tab, then its close button, then the next
    // tab. Two tabs make four stops.
    QList<QWidget*> stops;
    for (TabButton* each : bar().buttons())
        stops << each << &each->closeButton();
    m_pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pane.get()));
    // Back from the first tab, the keyboard leaves the bar: nothing in it
    // but the tabs takes the focus.
    stops.first()->setFocus(Qt::TabFocusReason);
    // The key goes to whichever widget has the focus, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(bar().isAncestorOf(QApplication::focusWidget()));
    stops.first()->setFocus(Qt::TabFocusReason);
    // Starts at 1, since the first stop was given the focus by hand. Each press moves on from
    // where the one before it ended, so a stop left out shows up at its index.
    for (qsizetype index = 1; index < stops.size(); ++index) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), stops.at(index)) << index;
    }

    button(u"README.md"_s).setFocus(Qt::TabFocusReason);
    // src/main.c was opened last and is in front, so Space has a selection to change.
    QTest::keyClick(&button(u"README.md"_s), Qt::Key_Space);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"README.md"_s);
    button(u"README.md"_s).closeButton().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button(u"README.md"_s).closeButton(), Qt::Key_Return);
    EXPECT_EQ(paths(), QStringList{u"src/main.c"_s});
}

TEST_F(TabBarTest, AnUnsavedTabShowsItsDotAndAClosedOneAsksFirst)
{
    OpenFile* readme = open(u"README.md"_s);
    open(u"src/main.c"_s);
    // The edit stays in the editor and is not saved, which is what makes the tab unsaved.
    readme->editor().edit(u"# Changed\n"_s);
    TabCloseButton& close = button(u"README.md"_s).closeButton();
    EXPECT_TRUE(close.showsUnsavedDot());
    EXPECT_EQ(close.toolTip(), u"Unsaved changes \u2014 close"_s);
    // The pointer on it shows the cross in place of the dot.
    QTest::mouseMove(&close);
    ASSERT_TRUE(waitUntil([&] { return close.isHovering(); }));
    EXPECT_FALSE(close.showsUnsavedDot());
    EXPECT_EQ(close.crossOpacity(), 1);
    // Moves the pointer to the middle of the pane near its lower edge, away from the button, so
    // that the hover ends before the next checks.
    QTest::mouseMove(m_pane.get(), QPoint(m_pane->width() / 2, m_pane->height() - 10));
    ASSERT_TRUE(waitUntil([&] { return !close.isHovering(); }));
    // Not in front and not under the pointer: no cross, yet it closes.
    TabCloseButton& other = button(u"src/main.c"_s).closeButton();
    // Brings README.md to the front, which puts src/main.c behind it; a tab in front would not do
    // for the check of a hidden cross.
    m_workspace->openTabs().select(readme);
    EXPECT_EQ(other.crossOpacity(), 0);
    EXPECT_EQ(other.toolTip(), u"Close"_s);

    // The cancel keeps the tab open, and the path in m_asked shows that the question was put.
    m_answers = {CodeWorkspace::SaveAnswer::cancel};
    click(&close);
    EXPECT_EQ(m_asked, QStringList{u"README.md"_s});
    EXPECT_EQ(paths(), (QStringList{u"README.md"_s, u"src/main.c"_s}));

    click(&other);
    EXPECT_EQ(paths(), QStringList{u"README.md"_s});
}

TEST_F(TabBarTest, CloseAllAsksAboutEachUnsavedTabEvenAfterACancel)
{
    OpenFile* readme = open(u"README.md"_s);
    OpenFile* source = open(u"src/main.c"_s);
    add({{u"notes.txt"_s, "notes\n"}});
    open(u"notes.txt"_s);
    readme->editor().edit(u"# Changed\n"_s);
    source->editor().edit(u"int main(void) { return 1; }\n"_s);
    // Used in the order of the tabs: README.md gets the cancel and stays, src/main.c is closed
    // without saving. notes.txt has no edits and closes without a question, so one tab is left.
    m_answers = {CodeWorkspace::SaveAnswer::cancel, CodeWorkspace::SaveAnswer::dontSave};

    choose(button(u"notes.txt"_s), u"Close All"_s);

    EXPECT_EQ(m_asked, (QStringList{u"README.md"_s, u"src/main.c"_s}));
    EXPECT_EQ(paths(), QStringList{u"README.md"_s});
    // The file still has its first text, so the edit that was given up did not reach the disk.
    EXPECT_EQ(read(u"src/main.c"_s), "int main(void)\n{\n    return 0;\n}\n");
}

TEST_F(TabBarTest, CloseOthersKeepsTheTabAndOpenInNewWindowMovesIt)
{
    open(u"README.md"_s);
    open(u"src/main.c"_s);
    QStringList loose;
    // Takes the place of opening a window: the path handed over is noted, and the test can compare
    // it with the file's full path.
    m_workspace->openLooseFile = [&](const QString& file) { loose.append(file); };

    choose(button(u"src/main.c"_s), u"Close Others"_s);
    EXPECT_EQ(paths(), QStringList{u"src/main.c"_s});

    choose(button(u"src/main.c"_s), u"Open in New Window"_s);
    EXPECT_TRUE(paths().isEmpty());
    EXPECT_EQ(loose, QStringList{file(u"src/main.c"_s)});
    // The only tab left has moved out, and an empty bar hides.
    EXPECT_FALSE(bar().isVisible());
}

TEST_F(TabBarTest, MarksSayWhatNeedsALook)
{
    add({{u"a.txt"_s, "a\n"}, {u"b.txt"_s, "b\n"}});
    OpenFile* a = open(u"a.txt"_s);
    OpenFile* b = open(u"b.txt"_s);
    // Puts a.txt behind b.txt, as the mark for an unseen change depends on the tab not being in
    // front.
    m_workspace->openTabs().select(b);
    // A changed file not seen since is marked on a tab not in front only.
    write(u"a.txt"_s, "a, changed\n");
    // Has the workspace look at the disk now, so that the checks below need not wait for it to
    // notice the write.
    rescanNow(*m_workspace);
    ASSERT_TRUE(m_workspace->isUnseen(*m_workspace->checkoutScan().scannedFile(u"a.txt"_s)));
    EXPECT_TRUE(button(u"a.txt"_s).markDot().isVisibleTo(&button(u"a.txt"_s)));
    EXPECT_EQ(button(u"a.txt"_s).markDot().toolTip(), u"Changed since you last looked"_s);
    EXPECT_EQ(button(u"a.txt"_s).markDot().colour(), m_pane->look().palette.accent);
    EXPECT_FALSE(button(u"b.txt"_s).markDot().isVisibleTo(&button(u"b.txt"_s)));
    // The tab in front is never marked for it.
    EXPECT_FALSE(TabMark::of(*m_workspace, *a, TabMark::Place::front).has_value());

    // Issues: red with an error, amber with warnings alone.
    a->setIssues({SyntaxIssue{.line = 1, .message = u"bad"_s, .severity = SyntaxIssue::Severity::warning}}, 0);
    EXPECT_EQ(button(u"a.txt"_s).markDot().colour(), themeAmber(m_pane->look().theme));
    EXPECT_EQ(button(u"a.txt"_s).markDot().toolTip(),
              SyntaxIssue::summary(a->issues(), SyntaxIssue::Source::syntaxCheck, 0));
    // An issue made without a severity counts as an error, so the same message now gives red where
    // the warning gave amber.
    a->setIssues({SyntaxIssue{.line = 1, .message = u"bad"_s}}, 0);
    EXPECT_EQ(button(u"a.txt"_s).markDot().colour(), themeRed(m_pane->look().theme));

    // A change made on disk under edits comes before the issues.
    CodeDocument document = a->document();
    // The error set above is still there, so the change of colour shows which of the two comes
    // first. The document is a copy: the tab learns of the change through setDocument.
    document.outside = OutsideChange{OutsideChange::Stage::waiting(), m_now, std::nullopt};
    a->setDocument(document);
    EXPECT_EQ(button(u"a.txt"_s).markDot().colour(), diskChangeAmber());
    EXPECT_EQ(button(u"a.txt"_s).markDot().toolTip(), u"The agent changed this file while you had unsaved edits"_s);
    // One made while no agent worked on the checkout names none.
    document.outside->source = OutsideChange::Source::elsewhere;
    a->setDocument(document);
    EXPECT_EQ(button(u"a.txt"_s).markDot().toolTip(), u"This file changed on disk while you had unsaved edits"_s);
}

TEST_F(TabBarTest, TheSelectedTabScrollsIntoView)
{
    QList<std::pair<QString, QByteArray>> files;
    for (int index = 0; index < 14; ++index)
        files.append({u"a-rather-long-file-name-%1.txt"_s.arg(index), "text\n"});
    // Adds the files in one go before any is opened; the tabs then follow the order of the list.
    add(files);
    for (const auto& [path, bytes] : files)
        open(path);
    // Fourteen long names do not fit into 500 pixels. The assertion on the scroll bar's maximum
    // makes sure of it, since without room to scroll the rest would prove nothing.
    m_pane->resize(500, 400);
    QScrollBar* scroll = bar().strip().horizontalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);

    OpenFile* first = m_workspace->openTabs().tabs().first();
    m_workspace->openTabs().select(first);
    // Waits for the left end first, so that the value above 0 asked for below can come only from
    // selecting the last tab.
    ASSERT_TRUE(waitUntil([&] { return scroll->value() == 0; }));
    OpenFile* last = m_workspace->openTabs().tabs().last();
    m_workspace->openTabs().select(last);

    const QWidget& shown = *bar().button(last->path());
    // The tab's right edge must not lie beyond the right edge of the visible part. With a viewport
    // 500 wide scrolled to 900, a tab that ends at 1400 is just in view and one that ends at 1401
    // is not.
    ASSERT_TRUE(waitUntil([&] {
        return scroll->value() > 0 && shown.x() + shown.width() <= scroll->value() + bar().strip().viewport()->width();
    }));
}

} // namespace
