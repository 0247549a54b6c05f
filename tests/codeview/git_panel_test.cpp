/*
 * Tests the git panel from the outside: they change a real repository, click or type in the panel,
 * and check both what it shows and what git or the disk then holds. Most follow one path: prepare
 * files, open the panel, settle on the expected state, act, wait for idle, and settle again.
 * Questions the panel asks land in m_asked and are answered with m_answer, so a test sets the
 * answer before it clicks. Line numbers in the list shift with each change, so rows are looked up
 * again before each use.
 */
#include "git_panel_fixture.h"
#include "ui/command_keys.h"

#include "codeview/git_commit_box.h"
#include "codeview/git_operation_banner.h"
#include "codeview/git_sync_block.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

using Section = GitPanelTexts::Section;

// Covers the three stages before there are changes to list: no checkout chosen, a checkout still
// being read, and one read and found without changes.
TEST_F(GitPanelTest, SaysWhatItWaitsForBeforeTheColumn)
{
    // Declared before the panel that is built on it, so that it is destroyed after it.
    CodeWorkspace empty(m_defaults, Drafts(m_drafts.path()), timing());
    GitPanel panel(empty);
    EXPECT_EQ(panel.centredMessage(), u"Choose a checkout to see its changes."_s);

    openPanel();
    EXPECT_EQ(m_panel->centredMessage(), QString());
    EXPECT_EQ(m_panel->emptyNote(), u"No changes. Everything here is committed."_s);
    EXPECT_EQ(*m_panel->defaultBranch(), u"main"_s);
    EXPECT_TRUE(list().lines().isEmpty());

    // Another checkout is read afresh.
    const QString other = m_git.path(u"other"_s);
    m_git.init(other);
    // The check below follows without a wait, so the first checkout's state must be gone when this
    // call returns, not when the new one comes in.
    git().read(other);
    EXPECT_EQ(m_panel->centredMessage(), u"Reading git…"_s);
}

// One staged edit, one unstaged edit and one untracked file give two sections. The untracked file
// counts among the changes, hence "CHANGES 2".
TEST_F(GitPanelTest, SectionsListTheirChangesAndFoldUntilToggledAgain)
{
    write(u"README.md"_s, "# staged\n");
    m_git.git(checkout(), {u"add"_s, u"README.md"_s});
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    write(u"notes/new.txt"_s, "new\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 2; }));
    // Each section in git's order.
    EXPECT_EQ(shownLines(), (QStringList{u"STAGED CHANGES 1"_s, u"README.md"_s, u"CHANGES 2"_s, u"notes/new.txt"_s,
                                         u"src/main.c"_s}));
    EXPECT_EQ(m_panel->emptyNote(), QString());

    QTest::mouseClick(&list(), Qt::LeftButton, {}, list().lineRect(0).center().toPoint());
    EXPECT_TRUE(m_panel->isCollapsed(Section::staged));
    EXPECT_EQ(shownLines(), (QStringList{u"STAGED CHANGES 1"_s, u"CHANGES 2"_s, u"notes/new.txt"_s, u"src/main.c"_s}));
    // A new read keeps the fold.
    write(u"src/other.c"_s, "x\n");
    // The new file raises the unstaged count from 2 to 3, which tells this read from the one
    // before it.
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 3; }));
    EXPECT_EQ(shownLines().first(), u"STAGED CHANGES 1"_s);
    EXPECT_FALSE(shownLines().contains(u"README.md"_s));
    QTest::mouseClick(&list(), Qt::LeftButton, {}, list().lineRect(0).center().toPoint());
    EXPECT_EQ(shownLines().mid(0, 2), (QStringList{u"STAGED CHANGES 1"_s, u"README.md"_s}));
}

// Takes a file to the staged section and back, once by its icon and its menu, and then all files
// by the icons of the headers.
TEST_F(GitPanelTest, RowsStageUnstageAndOfferTheirActionsInTheirMenus)
{
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    write(u"new.txt"_s, "new\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 2; }));

    // The menu is the caller's to delete, hence the unique_ptr. An untracked file has no committed
    // version to go back to, so it offers the trash where an edited one offers to discard.
    std::unique_ptr<QMenu> untracked(m_panel->menuOf(list().lines()[rowOf(Section::changes, u"new.txt"_s)]));
    EXPECT_EQ(menuTitles(*untracked), (QStringList{u"Open new.txt"_s, u"-"_s, u"Stage"_s, u"Move to the Trash…"_s}));
    std::unique_ptr<QMenu> modified(m_panel->menuOf(list().lines()[rowOf(Section::changes, u"src/main.c"_s)]));
    EXPECT_EQ(menuTitles(*modified), (QStringList{u"Open main.c"_s, u"-"_s, u"Stage"_s, u"Discard Changes…"_s}));

    clickAction(rowOf(Section::changes, u"src/main.c"_s), u"Stage"_s);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.size() == 1; }));
    EXPECT_EQ(shownLines(), (QStringList{u"STAGED CHANGES 1"_s, u"src/main.c"_s, u"CHANGES 1"_s, u"new.txt"_s}));

    runMenuEntry(rowOf(Section::staged, u"src/main.c"_s), u"Unstage"_s);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.isEmpty(); }));

    // No idle is needed here, as settle itself waits until nothing is busy.
    clickAction(list().lineOf(Section::changes), u"Stage all"_s);
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.size() == 2 && state.unstaged.isEmpty(); }));
    clickAction(list().lineOf(Section::staged), u"Unstage all"_s);
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.isEmpty() && state.unstaged.size() == 2; }));
}

// An edit that is discarded is lost, while a new file can be fetched back from the trash, so the
// question counts the two apart.
TEST_F(GitPanelTest, DiscardAsksFirstAndSendsNewFilesToTheTrash)
{
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    write(u"new.txt"_s, "new\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 2; }));

    // Refused first: the question must come before any command starts, so nothing is busy and the
    // new file is still there. The two changes are one edit and one new file.
    m_answer = false;
    clickAction(list().lineOf(Section::changes), u"Discard all changes"_s);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].title, u"Discard 2 changes?"_s);
    EXPECT_EQ(m_asked[0].message, u"Edits to 1 file go back to the last staged or committed version. That can't be "
                                  u"undone. 1 new file goes to the Trash."_s);
    EXPECT_FALSE(git().busy());
    EXPECT_TRUE(QFileInfo::exists(file(u"new.txt"_s)));

    m_answer = true;
    // The icon's help text has no ellipsis, unlike the menu entry for the same action, and
    // clickAction matches the text exactly.
    clickAction(rowOf(Section::changes, u"new.txt"_s), u"Move to the Trash"_s);
    ASSERT_EQ(m_asked.size(), 2);
    EXPECT_EQ(m_asked[1].title, u"Discard the changes to new.txt?"_s);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 1; }));
    EXPECT_FALSE(QFileInfo::exists(file(u"new.txt"_s)));
    // Files put in the trash on a freedesktop system land in Trash/files under XDG_DATA_HOME. The
    // variable has to be set, or the path would start at the root.
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash/files/new.txt"_s));
    // Only the file shown went.
    EXPECT_EQ(read(u"src/main.c"_s), "int main(void) { return 1; }\n");
}

// Follows a message from the empty field to the commit, and then one whose commit git refuses.
TEST_F(GitPanelTest, ATypedMessageCommitsWithCtrlReturnAndEmptiesTheField)
{
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    write(u"new.txt"_s, "new\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 2; }));
    AccentButton& button = m_panel->commitBox().button();
    // The files are there to commit, so the missing message alone holds the button back, and its
    // tooltip says so.
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), u"Write a message first"_s);

    QPlainTextEdit& field = m_panel->commitBox().field();
    field.setFocus();
    QTest::keyClicks(&field, u"  Count to one"_s);
    // Return alone breaks the line; it takes Ctrl with it to commit. The message is held just as
    // typed, with its leading spaces and the line break, though the log below reads "Count to
    // one".
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(git().message(), u"  Count to one\n"_s);
    // Nothing is staged, so the button offers to commit all, which takes in the untracked file
    // too.
    EXPECT_EQ(button.title(), u"Commit All"_s);
    EXPECT_TRUE(button.isEnabled());

    QTest::keyClick(&field, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(idle());
    // "Commit All" stages before it commits: a read begun between the two
    // comes in with everything staged and nothing left unstaged.
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.isEmpty() && state.unstaged.isEmpty(); }));
    EXPECT_EQ(m_git.git(checkout(), {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"Count to one"_s);
    EXPECT_EQ(m_git.git(checkout(), {u"show"_s, u"--name-only"_s, u"--format="_s}), u"new.txt\nsrc/main.c"_s);
    EXPECT_EQ(field.toPlainText(), QString());
    EXPECT_EQ(m_panel->emptyNote(), u"No changes. Everything here is committed."_s);

    // A failed commit keeps the message and shows git's reason.
    write(u"src/main.c"_s, "int main(void) { return 2; }\n");
    // Must come before the lock below is written, since git add needs the index as well.
    m_git.git(checkout(), {u"add"_s, u"src/main.c"_s});
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.size() == 1; }));
    git().setMessage(u"Refused"_s);
    // Another git holds the index.
    write(u".git/index.lock"_s, "");
    // Git takes the lock by creating this file, so the commit fails while it exists. The message
    // must survive that, so the user can try again without typing it anew.
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(waitUntil([&] { return git().problem().has_value(); }));
    EXPECT_EQ(field.toPlainText(), u"Refused"_s);
    EXPECT_TRUE(m_panel->problemText().isVisibleTo(m_panel));
    EXPECT_EQ(m_panel->problemText().text(), *git().problem());
    // Dismissing the problem clears it in the source control itself as well as hiding its text.
    QTest::mouseClick(&m_panel->problemButton(), Qt::LeftButton);
    EXPECT_FALSE(git().problem());
    EXPECT_FALSE(m_panel->problemText().isVisibleTo(m_panel));
}

// Walks one conflict through its whole life: blocked, refused, taken from each side in turn,
// marked resolved, and finished as a merge commit.
TEST_F(GitPanelTest, AMergeConflictIsTakenFromOneSideResolvedAndFinished)
{
    conflictedMerge();
    openPanel();
    // The file is read from disk, not from a tab the checkout opened with.
    m_workspace->closeAllTabs();
    ASSERT_TRUE(settle([](const GitState& state) { return state.operation && state.conflicted.size() == 1; }));
    GitOperationBanner& banner = m_panel->banner();
    EXPECT_TRUE(banner.isVisibleTo(m_panel));
    EXPECT_EQ(banner.explanation(),
              u"1 file is in conflict. Open each, choose what to keep, save, and mark it resolved."_s);
    // The banner and the commit box are both held back by the conflict, each with its own reason,
    // and updating from the default branch is not offered during the merge.
    EXPECT_FALSE(banner.continueButton().isEnabled());
    EXPECT_EQ(banner.continueButton().toolTip(), u"Resolve every conflict first"_s);
    EXPECT_EQ(m_panel->commitBox().button().toolTip(), u"Resolve the conflicts first"_s);
    EXPECT_FALSE(m_panel->syncBlock().updateButton().isVisibleTo(m_panel));

    // With the markers in, marking resolved asks first.
    m_answer = false;
    clickAction(rowOf(Section::conflicts, u"notes.txt"_s), u"Mark resolved"_s);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].title, u"notes.txt still has conflict markers"_s);
    EXPECT_FALSE(git().busy());

    // Taking a side loses the other: asked first.
    runMenuEntry(rowOf(Section::conflicts, u"notes.txt"_s), u"Take Incoming for the Whole File"_s);
    ASSERT_EQ(m_asked.size(), 2);
    EXPECT_EQ(m_asked[1].title, u"Take the incoming side of notes.txt?"_s);
    EXPECT_FALSE(git().busy());
    EXPECT_TRUE(read(u"notes.txt"_s).contains("<<<<<<<"));
    m_answer = true;
    runMenuEntry(rowOf(Section::conflicts, u"notes.txt"_s), u"Take Incoming for the Whole File"_s);
    ASSERT_TRUE(idle());
    EXPECT_EQ(read(u"notes.txt"_s), "# theirs\n");
    // Taking a side rewrites the file but leaves it in conflict. That is why the current side can
    // still be taken after the incoming one, and why marking it resolved is a step of its own.
    ASSERT_TRUE(settle([](const GitState& state) { return state.conflicted.size() == 1; }));
    runMenuEntry(rowOf(Section::conflicts, u"notes.txt"_s), u"Keep Current for the Whole File"_s);
    ASSERT_TRUE(idle());
    EXPECT_EQ(read(u"notes.txt"_s), "# ours\n");
    ASSERT_TRUE(settle([](const GitState& state) { return state.conflicted.size() == 1; }));

    // No markers left: staged at once.
    const qsizetype asked = m_asked.size();
    clickAction(rowOf(Section::conflicts, u"notes.txt"_s), u"Mark resolved"_s);
    EXPECT_EQ(m_asked.size(), asked);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.conflicted.isEmpty(); }));
    EXPECT_EQ(banner.explanation(), u"Every conflict is resolved. Continue to finish the merge."_s);
    EXPECT_TRUE(banner.continueButton().isEnabled());
    // With the conflicts gone the merge can be committed from the box too, and the field may stay
    // empty because git has a message ready for a merge.
    EXPECT_EQ(m_panel->commitBox().button().title(), u"Commit Merge"_s);
    EXPECT_EQ(m_panel->commitBox().field().placeholderText(), u"Message — or leave it for git's merge message"_s);

    QTest::mouseClick(&banner.continueButton(), Qt::LeftButton);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return !state.operation; }));
    EXPECT_FALSE(banner.isVisibleTo(m_panel));
    // Counts commits with more than one parent, so 1 shows that the merge was recorded as a merge
    // and not as a plain commit.
    EXPECT_EQ(m_git.git(checkout(), {u"rev-list"_s, u"--count"_s, u"--merges"_s, u"HEAD"_s}), u"1"_s);
}

// Adding a conflicted file tells git that it is resolved, whatever it contains. "Stage all" must
// therefore pass over notes.txt, which still holds its markers, and take later.txt alone.
TEST_F(GitPanelTest, StageAllInAStoppedMergeLeavesTheConflictToMarkResolved)
{
    conflictedMerge();
    write(u"later.txt"_s, "later\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.conflicted.size() == 1 && state.unstaged.size() == 1; }));

    clickAction(list().lineOf(Section::changes), u"Stage all"_s);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.isEmpty(); }));
    EXPECT_EQ(shownLines(),
              (QStringList{u"MERGE CHANGES 1"_s, u"notes.txt"_s, u"STAGED CHANGES 1"_s, u"later.txt"_s}));
    EXPECT_EQ(m_panel->banner().explanation(),
              u"1 file is in conflict. Open each, choose what to keep, save, and mark it resolved."_s);
    EXPECT_FALSE(m_panel->banner().continueButton().isEnabled());
    // Asks git for the unmerged paths, so the check does not rest on the panel's own reading.
    EXPECT_EQ(m_git.git(checkout(), {u"diff"_s, u"--name-only"_s, u"--diff-filter=U"_s}), u"notes.txt"_s);
}

// Aborting throws away the work done on the merge, so a refusal must leave it running. Once agreed
// to, notes.txt is back at the version committed on main, "# ours".
TEST_F(GitPanelTest, AbortAsksAndPutsEverythingBack)
{
    conflictedMerge();
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.operation.has_value(); }));
    m_answer = false;
    QTest::mouseClick(&m_panel->banner().abortButton(), Qt::LeftButton);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].title, u"Abort the merge?"_s);
    EXPECT_EQ(m_asked[0].action, u"Abort Merge"_s);
    EXPECT_FALSE(git().busy());

    m_answer = true;
    QTest::mouseClick(&m_panel->banner().abortButton(), Qt::LeftButton);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return !state.operation && state.conflicted.isEmpty(); }));
    EXPECT_EQ(read(u"notes.txt"_s), "# ours\n");
}

// A bisect has nothing to continue, so the banner shows its "End" button alone, and ending it must
// bring back the commit it was started from.
TEST_F(GitPanelTest, ABisectIsShownWithItsWayOut)
{
    const QString start = m_git.git(checkout(), {u"rev-parse"_s, u"HEAD"_s});
    for (const char* message : {"second", "third", "fourth"}) {
        write(u"notes.txt"_s, message);
        m_git.commit(u"repo"_s, QString::fromUtf8(message));
    }
    const QString last = m_git.git(checkout(), {u"rev-parse"_s, u"HEAD"_s});
    // Takes the bad commit first and the good one second. Git then checks out a commit between
    // them, so HEAD is no longer the last commit while the bisect runs.
    m_git.git(checkout(), {u"bisect"_s, u"start"_s, u"HEAD"_s, start});
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.operation.has_value(); }));
    GitOperationBanner& banner = m_panel->banner();
    EXPECT_TRUE(banner.isVisibleTo(m_panel));
    EXPECT_FALSE(banner.continueButton().isVisibleTo(m_panel));
    EXPECT_EQ(banner.abortButton().title(), u"End"_s);

    // The answer is still yes by default, so this one click both asks and ends the bisect.
    QTest::mouseClick(&banner.abortButton(), Qt::LeftButton);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].action, u"End Bisect"_s);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return !state.operation; }));
    // HEAD had moved away during the bisect, so finding it at the last commit shows that ending
    // went back there.
    EXPECT_EQ(m_git.git(checkout(), {u"rev-parse"_s, u"HEAD"_s}), last);
}

// Contrasts a rebase with the merge above: it runs on a detached HEAD, and the commit box asks for
// a message even when no conflict is left.
TEST_F(GitPanelTest, ARebaseShowsItsBranchAndStepAndCommitsOnlyWithAMessage)
{
    conflictedMerge();
    // The merge was needed for its two branches alone. Once aborted, main and other each have one
    // commit of their own that changes notes.txt, so rebasing other onto main stops at its single
    // commit, "step 1 of 1".
    m_git.git(checkout(), {u"merge"_s, u"--abort"_s});
    m_git.git(checkout(), {u"switch"_s, u"-q"_s, u"other"_s});
    EXPECT_NE(m_git.run(checkout(), {u"rebase"_s, u"main"_s}).status, 0);
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.operation && !state.conflicted.isEmpty(); }));
    EXPECT_EQ(m_panel->banner().detail(), u"other, step 1 of 1"_s);
    // Git detaches HEAD for the length of a rebase, so the sync block has no branch to name and
    // the banner's detail is where "other" appears.
    EXPECT_EQ(m_panel->syncBlock().branchLabel().text(), u"detached HEAD"_s);

    write(u"notes.txt"_s, "# both\n");
    // Resolved with git directly, so the panel learns of it through the read that settle starts.
    m_git.git(checkout(), {u"add"_s, u"notes.txt"_s});
    ASSERT_TRUE(settle([](const GitState& state) { return state.conflicted.isEmpty(); }));
    EXPECT_EQ(m_panel->commitBox().button().toolTip(), u"Write a message first"_s);
    EXPECT_FALSE(m_panel->commitBox().button().isEnabled());
    // Continuing needs no typed message, unlike the commit button. The branch is checked out again
    // when the rebase ends, which the wait below looks for.
    QTest::mouseClick(&m_panel->banner().continueButton(), Qt::LeftButton);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return !state.operation && state.branch == u"other"_s; }));
    EXPECT_EQ(read(u"notes.txt"_s), "# both\n");
}

// Every step here goes through key or context menu events sent to the list, with no mouse click.
TEST_F(GitPanelTest, TheKeyboardMovesThroughTheLinesFoldsOpensAndAsksForTheMenu)
{
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 1; }));
    list().setFocus(Qt::TabFocusReason);
    // The first Down lands on the section's header and the second on the file, which Return then
    // opens in a tab.
    QTest::keyClick(&list(), Qt::Key_Down);
    QTest::keyClick(&list(), Qt::Key_Down);
    QTest::keyClick(&list(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_workspace->openTabs().selectedPath() == u"src/main.c"_s; }));

    QTest::keyClick(&list(), Qt::Key_F10, Qt::ShiftModifier);
    // The menu has to open without blocking: one run with exec would hold the key press above
    // until it was closed.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuTitles(*menu), (QStringList{u"Open main.c"_s, u"-"_s, u"Stage"_s, u"Discard Changes…"_s}));
    // Kept to compare with the place of the menu that the platform's event opens.
    const QPoint atRow = menu->pos();
    menu->close();
    // The platform's own event for the Menu key, which names the pointer's
    // place, opens the same menu at the row all the same.
    const QPoint pointer(5, list().height() - 5);
    QContextMenuEvent platform(QContextMenuEvent::Keyboard, pointer, list().mapToGlobal(pointer));
    QApplication::sendEvent(&list(), &platform);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->pos(), atRow);
    menu->close();

    // A header's menu holds its icon actions.
    QTest::keyClick(&list(), Qt::Key_Up);
    QTest::keyClick(&list(), Qt::Key_Menu);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuTitles(*menu), (QStringList{u"Discard all changes"_s, u"Stage all"_s}));
    menu->close();

    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_TRUE(m_panel->isCollapsed(Section::changes));
}

// While the list has the keyboard, the key guide's stage key stages the file
// the keyboard is on, and unstages it again from the staged section; on a
// header it does nothing. The key itself belongs to the code section.
TEST_F(GitPanelTest, TheStageKeyStagesAndUnstagesTheFileUnderTheKeyboard)
{
    write(u"src/main.c"_s, "int main(void) { return 1; }\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 1; }));
    list().setFocus(Qt::TabFocusReason);
    // One Down puts the keyboard on the header, where the stage key has no file to act on.
    QTest::keyClick(&list(), Qt::Key_Down);
    m_panel->stageFromKey();
    EXPECT_EQ(m_workspace->git().state()->staged.size(), 0) << "a header stages nothing";
    QTest::keyClick(&list(), Qt::Key_Down);
    m_panel->stageFromKey();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.size() == 1 && state.unstaged.isEmpty(); }));
    // The keyboard went along with the file: the same key unstages it.
    ASSERT_TRUE(waitUntil([&] { return list().lines().size() == 2; }));
    // The list has two lines both before and after staging, a header and the file, but now the
    // header is that of the staged section, so the same call does the reverse.
    m_panel->stageFromKey();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.isEmpty() && state.unstaged.size() == 1; }));
    const auto listed = std::ranges::any_of(CommandKeys::guide(), [](const CommandKeys::GuideSection& section) {
        return std::ranges::any_of(section.rows, [](const CommandKeys::GuideRow& row) {
            return row.commands.contains(CommandKeys::Command::stageFile) ||
                   row.commands.contains(CommandKeys::Command::goToGitList);
        });
    });
    EXPECT_TRUE(listed) << "the key guide lists the stage key";
}

// The origin is a bare clone on the local disk, so push, pull and fetch run for real without a
// network. The test goes through being ahead, being behind, and having no upstream at all.
TEST_F(GitPanelTest, TheSyncRowPushesPullsFetchesAndPublishesThroughALocalBareOrigin)
{
    const QString origin = m_git.path(u"origin.git"_s);
    m_git.git(m_git.root(), {u"clone"_s, u"-q"_s, u"--bare"_s, checkout(), origin});
    m_git.git(checkout(), {u"remote"_s, u"add"_s, u"origin"_s, origin});
    // Creates origin/main, which the next command needs before it can be set as the upstream.
    m_git.git(checkout(), {u"fetch"_s, u"-q"_s, u"origin"_s});
    m_git.git(checkout(), {u"branch"_s, u"-q"_s, u"--set-upstream-to=origin/main"_s});
    write(u"README.md"_s, "# ahead\n");
    // Committed after the clone and not pushed, which puts main exactly one ahead.
    m_git.commit(u"repo"_s, u"ahead"_s);
    openPanel();
    GitSyncBlock& sync = m_panel->syncBlock();
    ASSERT_TRUE(settle([](const GitState& state) { return state.ahead == 1; }));
    EXPECT_EQ(sync.branchLabel().text(), u"main"_s);
    EXPECT_EQ(sync.distanceLabel().text(), u"↑1"_s);
    EXPECT_EQ(sync.distanceLabel().toolTip(), u"0 behind and 1 ahead of origin/main"_s);
    EXPECT_EQ(sync.pushButton().title(), u"Push ↑1"_s);
    EXPECT_FALSE(sync.publishButton().isVisibleTo(m_panel));
    EXPECT_FALSE(sync.updateButton().isVisibleTo(m_panel));

    // The busy label is read right after the click, so it must be set before the push has ended.
    QTest::mouseClick(&sync.pushButton(), Qt::LeftButton);
    EXPECT_EQ(sync.busyLabel().text(), u"Pushing…"_s);
    // A push may be stopped; while it runs nothing else starts.
    EXPECT_TRUE(sync.stopButton().isVisibleTo(m_panel));
    // Asked for during the push, staging must be turned away: the busy text still names the push,
    // and the later waits see it end.
    m_panel->stage(u"README.md"_s);
    EXPECT_EQ(git().busy(), u"Pushing…"_s);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.ahead == 0; }));
    // Read from the bare repository itself, to show that the commit arrived there.
    EXPECT_EQ(m_git.git(origin, {u"log"_s, u"-1"_s, u"--format=%s"_s, u"main"_s}), u"ahead"_s);
    EXPECT_EQ(sync.pushButton().title(), u"Push"_s);

    // Another clone moves origin on; Fetch sees it and Pull brings it in.
    m_git.git(m_git.root(), {u"clone"_s, u"-q"_s, origin, u"elsewhere"_s});
    m_git.write(u"elsewhere/README.md"_s, "# elsewhere\n");
    m_git.commit(u"elsewhere"_s, u"elsewhere"_s);
    m_git.git(m_git.path(u"elsewhere"_s), {u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
    // Fetching moves origin/main and leaves the branch and its files alone, so the panel shows one
    // behind. The new text reaches README.md with the pull.
    QTest::mouseClick(&sync.fetchButton(), Qt::LeftButton);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.behind == 1; }));
    EXPECT_EQ(sync.pullButton().title(), u"Pull ↓1"_s);
    QTest::mouseClick(&sync.pullButton(), Qt::LeftButton);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(settle([](const GitState& state) { return state.behind == 0; }));
    EXPECT_EQ(read(u"README.md"_s), "# elsewhere\n");

    // A new branch has no upstream until it is published.
    int asked = 0;
    // Publishing asks for tokens through this hook before it pushes, and goes on when done is
    // called. The count shows that one click asks once.
    m_workspace->pushTokens = [&](const QObject*, const TurnPublish::TokensDone& done) {
        ++asked;
        done({});
    };
    m_git.git(checkout(), {u"switch"_s, u"-q"_s, u"-c"_s, u"feature"_s});
    ASSERT_TRUE(settle([](const GitState& state) { return state.branch == u"feature"_s; }));
    // Without an upstream there is nothing to pull from, so Publish is shown and Pull is hidden.
    // Updating from main is offered now too, as it was not while main itself was checked out.
    EXPECT_TRUE(sync.publishButton().isVisibleTo(m_panel));
    EXPECT_EQ(sync.publishButton().toolTip(), u"Push feature to origin and track it"_s);
    EXPECT_FALSE(sync.pullButton().isVisibleTo(m_panel));
    EXPECT_TRUE(sync.updateButton().isVisibleTo(m_panel));
    EXPECT_EQ(sync.updateButton().title(), u"Update from main"_s);
    QTest::mouseClick(&sync.publishButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(idle());
    // Publishing must also set the upstream, since Pull comes back in place of Publish on the
    // strength of it.
    ASSERT_TRUE(settle([](const GitState& state) { return state.upstream == u"origin/feature"_s; }));
    EXPECT_TRUE(sync.pullButton().isVisibleTo(m_panel));
    EXPECT_FALSE(sync.publishButton().isVisibleTo(m_panel));
    EXPECT_FALSE(git().problem());
}

// Two checkouts that lack something the usual commands rely on: a detached HEAD has no branch, and
// an unborn one has no commit.
TEST_F(GitPanelTest, DetachedAndUnbornCheckoutsOfferOnlyWhatWorks)
{
    openPanel();
    m_git.git(checkout(), {u"switch"_s, u"-q"_s, u"--detach"_s});
    ASSERT_TRUE(settle([](const GitState& state) { return !state.branch; }));
    GitSyncBlock& sync = m_panel->syncBlock();
    EXPECT_EQ(sync.branchLabel().text(), u"detached HEAD"_s);
    // Each of these acts on a branch, so none is offered without one. Fetching needs no branch and
    // stays.
    for (QuietButton* button : {&sync.pullButton(), &sync.pushButton(), &sync.publishButton(), &sync.updateButton()})
        EXPECT_FALSE(button->isVisibleTo(m_panel)) << button->title().toStdString();
    EXPECT_TRUE(sync.fetchButton().isVisibleTo(m_panel));

    // A repository without a commit unstages with rm --cached.
    const QString unborn = m_git.path(u"unborn"_s);
    m_git.init(unborn);
    m_git.write(u"unborn/a.txt"_s, "a\n");
    m_git.git(unborn, {u"add"_s, u"a.txt"_s});
    m_workspace->openCheckout(unborn);
    // Waits until the workspace has switched over, because settle reads whichever checkout is
    // current and would otherwise read the old one again.
    ASSERT_TRUE(waitUntil(
        [&] { return git().checkout() == unborn && git().state() && git().state()->head == GitState::Head::unborn; }));
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.size() == 1; }));
    clickAction(rowOf(Section::staged, u"a.txt"_s), u"Unstage"_s);
    ASSERT_TRUE(idle());
    // Unstaging takes the file out of the index but not off the disk, so it returns as one
    // untracked change.
    ASSERT_TRUE(settle([](const GitState& state) { return state.staged.isEmpty() && state.unstaged.size() == 1; }));
    EXPECT_FALSE(git().problem());
}

// Guards the list at a size where a widget for each row would be too slow.
TEST_F(GitPanelTest, TenThousandChangedFilesListAndPaintWithoutAllBeingBuilt)
{
    for (int index = 0; index < 10'000; ++index)
        write(u"many/file%1.txt"_s.arg(index), "x\n");
    openPanel();
    ASSERT_TRUE(settle([](const GitState& state) { return state.unstaged.size() == 10'000; }));
    // One header and 10,000 files make 10,001 lines, while the header's count leaves itself out.
    ASSERT_EQ(list().lines().size(), 10'001);
    EXPECT_EQ(list().lines().first().count, 10'000);
    // The list is as tall as its rows, and the panel paints only the top.
    EXPECT_GT(list().height(), 10'000 * 20);
    EXPECT_FALSE(m_panel->grab().isNull());
    // Folding the one section takes away all of its rows and leaves just the header.
    QTest::mouseClick(&list(), Qt::LeftButton, {}, list().lineRect(0).center().toPoint());
    EXPECT_EQ(list().lines().size(), 1);
}

} // namespace
