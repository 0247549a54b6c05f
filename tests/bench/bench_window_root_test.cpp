/*
 * Drives real bench windows, built over the fixture's stores, through their state, menus and keys,
 * and checks what they show and do in return. A test makes a window, often with just the menu
 * callbacks it needs, changes shared objects or the window's own state, and then reads banners,
 * menu items, modals or the window registry. Tests that press keys wait for the window to be
 * active first, and those that look for views built from state refresh the root view before
 * looking. Store health is one object for the whole process, so it is reset around each test.
 */
#include "bench_fixture.h"

#include "app/menu_commands.h"
#include "app/tavrin_link.h"
#include "app/window_undo.h"
#include "bench/bench_window_root.h"
#include "support/git_fixture.h"
#include "support/scoped_home.h"
#include "bench/modal_layer.h"
#include "bench/root_view.h"
#include "bench/single_window.h"
#include "board/board_view.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "platform/store/store_health.h"
#include "screenkit/board_text.h"
#include "tasks/task_modal.h"
#include "tasks/task_modal_state.h"
#include "ui/command_keys.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

class BenchWindowRootTest : public BenchFixture {
protected:
    // A failure recorded by an earlier test in the same process would otherwise already be showing
    // when this one opens its window.
    void SetUp() override { StoreHealth::shared().clear(); }
    void TearDown() override
    {
        // Clearing does not take back the in-memory reason, so it is reset by itself; left set, it
        // would put the banner up in the windows of later tests.
        StoreHealth::shared().setInMemoryReason(std::nullopt);
        StoreHealth::shared().clear();
    }

    // With the default actions only quitting is offered. Items for callbacks that are left out,
    // such as New Window, are then not in the menus at all, so a test must pass what it means to
    // look up.
    std::unique_ptr<BenchWindowRoot> makeWindow(const MenuCommands::Actions& actions = {.quit = [] {}})
    {
        auto window = std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt},
                                                        windows, *context, clock, deploys, actions);
        // The returned pointer owns the window. If closing also deleted it, a test that closes its
        // window would free it twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

    static QLabel* banner(const QWidget& window, const char* name)
    {
        // Null when no label has that object name, so callers assert on the result before using
        // it.
        return window.findChild<QLabel*>(QLatin1StringView(name));
    }

    // Each key of the window's live menu items and shortcuts, with who claims it.
    static QHash<QString, QStringList> liveKeys(const QWidget& window)
    {
        // Claimants are gathered in a list for each key, so a second one adds to the first instead
        // of replacing it, and a clash shows as a list of two.
        QHash<QString, QStringList> claims;
        // Takes in actions at any depth below the window. Disabled and hidden ones are left out
        // because they do not compete for a key.
        for (const QAction* action : window.findChildren<QAction*>())
            if (action->isEnabled() && action->isVisible())
                for (const QKeySequence& keys : action->shortcuts())
                    claims[keys.toString()].append(u"the item "_s + action->text());
        for (const QShortcut* shortcut : window.findChildren<QShortcut*>()) {
            // A shortcut whose parent is not a widget gives null here and is skipped; so is one on
            // a widget that is not on screen, which means the window must be shown before its keys
            // are collected.
            const auto* owner = qobject_cast<const QWidget*>(shortcut->parent());
            if (shortcut->isEnabled() && owner && owner->isVisible())
                for (const QKeySequence& keys : shortcut->keys())
                    claims[keys.toString()].append(u"a key of "_s + owner->metaObject()->className());
        }
        return claims;
    }

    static QAction* item(const QMainWindow& window, const QString& title)
    {
        // The match is on the exact current text, so an item that renames itself is found only
        // under the name it has at that moment. Null means that no such item exists, which several
        // tests expect.
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->text() == title)
                return action;
        return nullptr;
    }
};

TEST_F(BenchWindowRootTest, ABenchInMemoryIsAnnouncedForAsLongAsTheWindowIsOpen)
{
    const auto window = makeWindow();
    window->show();
    QLabel* inMemory = banner(*window, "inMemoryBanner");
    ASSERT_NE(inMemory, nullptr);
    EXPECT_FALSE(inMemory->isVisible());

    StoreHealth::shared().setInMemoryReason(u"The store is busy."_s);
    // No events are processed between setting the reason and this check, so the banner has to
    // change within the call itself.
    EXPECT_TRUE(inMemory->isVisible());
    // The banner carries both the fixed warning and the reason it was given.
    EXPECT_TRUE(inMemory->text().contains(u"Nothing you change is being kept."_s));
    EXPECT_TRUE(inMemory->text().contains(u"The store is busy."_s));

    // Saves that succeed, and a change of theme, leave it standing.
    StoreHealth::shared().clear();
    wide.setThemePreference(ThemePreference::light);
    EXPECT_TRUE(inMemory->isVisible());
}

TEST_F(BenchWindowRootTest, AFailedSaveSaysEditsAreNotKeptUntilASaveSucceeds)
{
    const auto window = makeWindow();
    window->show();
    QLabel* failure = banner(*window, "saveFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisible());

    const StoreError full(StoreError::Kind::full, u"database or disk is full"_s);
    StoreHealth::shared().record(full, u"saving"_s);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(failure->text().startsWith(u"Your edits are not being kept"_s));
    EXPECT_TRUE(failure->text().contains(full.message()));

    StoreHealth::shared().clear();
    EXPECT_FALSE(failure->isVisible());
}

TEST_F(BenchWindowRootTest, ACodeLinkWaitsForTheWindowsQuestionAndOpensNothingMeanwhile)
{
    const auto window = makeWindow();
    window->show();
    // The link is held as pending and the code request stays empty, so the window remains in the
    // planning section with the question on screen.
    window->state().openLink(TavrinLink::code(u"acme/widgets"_s, u"main"_s));
    EXPECT_TRUE(window->state().codeRequests().pendingCodeLink());
    EXPECT_FALSE(window->state().codeRequests().codeRequest());
    EXPECT_EQ(window->state().place().benchSection(), BenchSection::planning);
    auto* question = window->findChild<QWidget*>(u"codeLinkPrompt"_s);
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
}

TEST_F(BenchWindowRootTest, TheForgeReadIsToldOnceInTheBoardsFooter)
{
    const auto window = makeWindow();
    window->show();
    auto* board = window->findChild<BoardView*>();
    ASSERT_NE(board, nullptr);
    wide.setReadStatus(u"Read 3 repositories."_s);
    // The line is waited for, unlike the banners above, because it need not have changed by the
    // time the setter returns.
    EXPECT_TRUE(waitUntil([board] { return board->statusLine()->text() == u"Read 3 repositories."_s; }));
    // The window's own status bar must stay empty, or the same message would be told twice.
    EXPECT_EQ(window->statusBar()->currentMessage(), QString());
}

TEST_F(BenchWindowRootTest, TextScaleItemsStepWithinTheirLimits)
{
    const auto window = makeWindow();
    // The window is never shown here: triggering an action needs neither a visible menu nor an
    // active window.
    QAction* bigger = item(*window, u"Bigger"_s);
    QAction* smaller = item(*window, u"Smaller"_s);
    QAction* actual = item(*window, u"Actual Size"_s);
    ASSERT_TRUE(bigger && smaller && actual);
    // At the starting scale there is nothing to reset, so the item is off until the scale changes.
    EXPECT_FALSE(actual->isEnabled());

    // Starts between the limit and the step below it: 1.55 must land on 1.6 and not go past it,
    // after which the item turns itself off.
    wide.setTextScale(1.55);
    bigger->trigger();
    EXPECT_DOUBLE_EQ(wide.textScale(), 1.6);
    EXPECT_FALSE(bigger->isEnabled());

    // The same at the lower end: 0.85 goes to 0.8 and no further.
    wide.setTextScale(0.85);
    smaller->trigger();
    EXPECT_DOUBLE_EQ(wide.textScale(), 0.8);
    EXPECT_FALSE(smaller->isEnabled());

    actual->trigger();
    EXPECT_DOUBLE_EQ(wide.textScale(), 1.0);
    // The scale is also written to the stored defaults, not just held in memory.
    EXPECT_EQ(defaults.doubleValue(u"textScale"), 1.0);
}

// The test screen is smaller than a bench window's own least size, and a
// window of the single kind that asks for more than any screen has; both open
// within the room the screen leaves for windows.
TEST_F(BenchWindowRootTest, WindowsOpenWithinTheScreenAtTheLargestText)
{
    // Set before either window is made, so both are laid out with the largest text from the start.
    wide.setTextScale(1.6);
    const auto bench = makeWindow();
    QPointer<QWidget> single;
    SingleWindow::open(
        single,
        [] {
            // The window has no parent, and the layout hands the label to it, so deleting the
            // window frees all three.
            auto* window = new QWidget;
            (new QVBoxLayout(window))->addWidget(new QLabel(u"wide"_s));
            // A layout passes its contents' least size on to its window, so the 4000 by 3000 label
            // would hold the window larger than the screen even if only the requested 5000 by 4000
            // were cut down.
            window->layout()->itemAt(0)->widget()->setMinimumSize(4000, 3000);
            return window;
        },
        u"Single"_s, QSize(5000, 4000), wide);
    bench->show();
    // The cast gives both entries one type, which the braced list needs. The single window is
    // never shown by the test, so being visible is the doing of the call that opened it.
    for (QWidget* window : {static_cast<QWidget*>(bench.get()), single.data()}) {
        ASSERT_TRUE(window->isVisible());
        // The available geometry leaves out room the desktop keeps for itself, such as panels, so
        // it can be smaller than the screen.
        const QRect room = window->screen()->availableGeometry();
        EXPECT_LE(window->width(), room.width()) << qPrintable(window->windowTitle());
        EXPECT_LE(window->height(), room.height()) << qPrintable(window->windowTitle());
    }
    // A guarded pointer does not own its window, so it is deleted by hand; had the window already
    // gone, this would delete null, which does nothing.
    delete single.data();
}

TEST_F(BenchWindowRootTest, BackIsDisabledWithNothingToGoBackTo)
{
    const auto window = makeWindow();
    EXPECT_FALSE(item(*window, u"Back"_s)->isEnabled());
    // The command itself reports that it did nothing, so the rule does not rest on the menu item
    // being off.
    EXPECT_FALSE(MenuCommands::goBack(window->state()));
}

TEST_F(BenchWindowRootTest, NewWindowAndUpdatesAreOfferedOnlyWhereTheyCanRun)
{
    const auto without = makeWindow();
    // Without its callback the item is missing altogether, not merely disabled.
    EXPECT_EQ(item(*without, u"Check for Updates\u2026"_s), nullptr);
    EXPECT_EQ(item(*without, u"New Window"_s), nullptr);

    // Declared before the window that is given callbacks referring to them, so they outlive it
    // when the test ends.
    bool canCheck = false;
    int opened = 0;
    const auto with = makeWindow({.newWindow = [&] { ++opened; },
                                  .quit = [] {},
                                  .canCheckForUpdates = [&] { return canCheck; },
                                  .checkForUpdates = [] {}});
    QAction* updates = item(*with, u"Check for Updates\u2026"_s);
    ASSERT_NE(updates, nullptr);
    // Having the callbacks puts the item in the menu, while the answer of the can-check callback,
    // false here, decides whether it is enabled.
    EXPECT_FALSE(updates->isEnabled());
    QAction* newWindow = item(*with, u"New Window"_s);
    ASSERT_NE(newWindow, nullptr);
    EXPECT_EQ(newWindow->shortcut(), QKeySequence(u"Ctrl+Alt+N"_s));
    newWindow->trigger();
    EXPECT_EQ(opened, 1);
}

// The bench file's commands show only where they can run, and act on the
// window whose menu they were chosen from.
TEST_F(BenchWindowRootTest, BenchFileItemsAreOfferedOnlyWhereTheyCanRun)
{
    const auto without = makeWindow();
    EXPECT_EQ(item(*without, u"Export Bench\u2026"_s), nullptr);

    QWidget* over = nullptr;
    const auto with = makeWindow({.quit = [] {}, .exportBench = [&over](QWidget* window) { over = window; }});
    QAction* exportItem = item(*with, u"Export Bench\u2026"_s);
    ASSERT_NE(exportItem, nullptr);
    // This item claims no key.
    EXPECT_TRUE(exportItem->shortcut().isEmpty());
    exportItem->trigger();
    // The callback is handed the very window whose item was triggered, so whatever it opens can be
    // placed over that window.
    EXPECT_EQ(over, with.get());
}

// Ctrl+N starts a task where a task has a place (a project in focus, the
// week) and a project elsewhere, and its item is named after what it starts;
// Ctrl+Shift+N always starts a project.
TEST_F(BenchWindowRootTest, TheNewItemsAskForTheirModalSlot)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    // The modifiers are what the test presses with N, while the title is what the Ctrl+N item must
    // read whichever key is pressed. In the last row the press starts a project although the
    // Ctrl+N item says New Task.
    const struct {
        const char* name;
        std::function<void(AppState&)> place;
        QString keys;
        Qt::KeyboardModifiers modifiers;
        BenchModals::Creating creating;
        QString newItemTitle;
    } cases[] = {
        {"on the board", [](AppState&) {}, u"Ctrl+N"_s, Qt::ControlModifier, BenchModals::Creating::project,
         u"New Project"_s},
        {"new project on the board", [](AppState&) {}, u"Ctrl+Shift+N"_s, Qt::ControlModifier | Qt::ShiftModifier,
         BenchModals::Creating::project, u"New Project"_s},
        {"on the week", [](AppState& state) { state.place().setBenchView(BenchView::week); }, u"Ctrl+N"_s,
         Qt::ControlModifier, BenchModals::Creating::task, u"New Task"_s},
        {"on a project page", [shed](AppState& state) { state.place().setOpenProjectID(shed->id()); }, u"Ctrl+N"_s,
         Qt::ControlModifier, BenchModals::Creating::task, u"New Task"_s},
        {"new project on the week", [](AppState& state) { state.place().setBenchView(BenchView::week); },
         u"Ctrl+Shift+N"_s, Qt::ControlModifier | Qt::ShiftModifier, BenchModals::Creating::project, u"New Task"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new window, so neither the place nor an open modal carries over from the
        // row before.
        const auto window = makeWindow();
        c.place(window->state());
        window->show();
        // Qt delivers shortcuts only in the active window, so a key pressed earlier could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QMenu* file = window->menuBar()->actions().front()->menu();
        // Sent by hand so that whatever the menu does just before opening is done, without a popup
        // that would take the keyboard.
        Q_EMIT file->aboutToShow();
        // Looks the item up by its key, since its title is the thing being checked.
        const auto withKeys = [file](const QKeySequence& keys) {
            const QList<QAction*> items = file->actions();
            const auto found =
                std::ranges::find_if(items, [&keys](const QAction* action) { return action->shortcut() == keys; });
            return found == items.end() ? nullptr : *found;
        };
        const QAction* newItem = withKeys(QKeySequence(u"Ctrl+N"_s));
        ASSERT_NE(newItem, nullptr);
        EXPECT_EQ(newItem->text(), c.newItemTitle);
        // The menu never shows two items of one name.
        QStringList shown;
        for (const QAction* item : file->actions())
            if (item->isVisible() && !item->isSeparator())
                shown.append(item->text());
        // The call returns how many entries it removed, so zero means that the names all differ.
        // On the board the Ctrl+N item is itself New Project, and another visible item of that
        // name would be counted here.
        EXPECT_EQ(shown.removeDuplicates(), 0) << shown.join(u", ").toStdString();

        QTest::keyClick(window.get(), Qt::Key_N, c.modifiers);
        EXPECT_EQ(window->state().modals().creating(), c.creating);
        // No day is attached to the new item, even when it is started from the week.
        EXPECT_FALSE(window->state().modals().creatingForDay());
        // The key press changes the state; the refresh brings the view in line with it, so the
        // modal can be looked for at once.
        window->rootView().refresh();
        EXPECT_NE(window->rootView().modalLayer()->modal(ModalSlots::Slot::creating), nullptr);
    }
}

// Qt fires neither of two live shortcuts of a window that share a key. None
// does, with every menu item offered and the task modal up beside the menus,
// and the modal's Edit key reaches it.
TEST_F(BenchWindowRootTest, NoTwoLiveShortcutsOfAWindowShareAKey)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ProjectTask* task = addTask(shed, u"Glaze the lid"_s);
    ASSERT_TRUE(context->save());
    const auto none = [] {};
    const auto window = makeWindow({.newWindow = none,
                                    .quit = none,
                                    .showKeys = none,
                                    .reportBug = none,
                                    .canCheckForUpdates = [] { return true; },
                                    .checkForUpdates = none,
                                    .openTimeLog = none,
                                    .chooseAndOpen = [](QWidget*) {},
                                    .open = [](const QStringList&) {}});
    // The modal is asked for through the state, and the refresh below makes sure it is built
    // before it is looked up.
    window->state().modals().setTaskModalID(task->id());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->rootView().refresh();
    auto* modal = window->findChild<TaskModal*>();
    ASSERT_TRUE(modal);
    // Editing must be off to begin with, or the key press at the end would prove nothing.
    ASSERT_FALSE(modal->state().isEditing());

    const QHash<QString, QStringList> claims = liveKeys(*window);
    // Shows that the modal's keys were collected. Without this the loop could pass by having
    // looked at the menus alone.
    ASSERT_TRUE(claims.contains(u"Ctrl+E"_s));
    for (auto claim = claims.cbegin(); claim != claims.cend(); ++claim)
        EXPECT_EQ(claim->size(), 1) << claim.key().toStdString() << " is claimed by "
                                    << claim->join(u", "_s).toStdString();

    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(modal->state().isEditing());
}

// The code section's keys, and its panel bar's with a checkout open, share no
// key with the menus either.
TEST_F(BenchWindowRootTest, TheCodeSectionsKeysShareNoKeyWithTheMenus)
{
    ScopedHome home;
    GitFixture git;
    git.init(u"repo"_s);
    git.commit(u"repo"_s);
    const auto none = [] {};
    const auto window = makeWindow({.newWindow = none, .quit = none, .showKeys = none, .reportBug = none});
    // Only asks for the folder; the section's keys are collected after the window is visible and
    // refreshed, because shortcuts of hidden widgets are not counted.
    window->state().codeRequests().setFolderRequest(QUrl::fromLocalFile(git.path(u"repo"_s)));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->rootView().refresh();
    const QHash<QString, QStringList> claims = liveKeys(*window);
    // One key of the section and one of its panel bar must be present, or the loop below would
    // pass without having compared them with the menus.
    ASSERT_TRUE(claims.contains(CommandKeys::keys(CommandKeys::Command::showAgent).toString()));
    ASSERT_TRUE(claims.contains(CommandKeys::keys(CommandKeys::Command::quickOpen).toString()));
    for (auto claim = claims.cbegin(); claim != claims.cend(); ++claim)
        EXPECT_EQ(claim->size(), 1) << claim.key().toStdString() << " is claimed by "
                                    << claim->join(u", "_s).toStdString();
}

// The key guide lists only keys that do something: each key it prints is a
// key of a bench window's menu items or of a file window's menus and keys.
TEST_F(BenchWindowRootTest, EveryKeyTheGuideListsBelongsToAWindowsCommand)
{
    const auto none = [] {};
    const auto window = makeWindow({.newWindow = none,
                                    .quit = none,
                                    .showKeys = none,
                                    .reportBug = none,
                                    .openSettings = none,
                                    .chooseAndOpen = [](QWidget*) {},
                                    .open = [](const QStringList&) {}});
    const QString path = dir.filePath(u"notes.txt"_s);
    QFile note(path);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("one\n");
    // Closing writes out the buffered text, so the file is complete on disk before a window opens
    // it.
    note.close();
    LooseFileWindows files{defaults, LooseFileWindows::Remembering::no};
    LooseFileWindow* file = files.open(path);
    // The code section's keys are there once it shows a repository.
    ScopedHome home;
    GitFixture git;
    git.init(u"repo"_s);
    git.commit(u"repo"_s);
    window->state().codeRequests().setFolderRequest(QUrl::fromLocalFile(git.path(u"repo"_s)));
    window->rootView().refresh();
    // Puts the menus on the file window, so that their keys are among those collected below.
    MenuCommands::installFileWindow(*file, {.quit = none});

    // Disabled and hidden commands count here, unlike in the search for clashes, because the guide
    // may list a key that works only in some places. The bench window is never shown, so a test of
    // visibility would drop its shortcuts.
    QSet<QString> claimed;
    // The element type is spelled out because the two pointers are of different classes and could
    // not be deduced as one.
    for (const QWidget* shown : std::initializer_list<const QWidget*>{window.get(), file}) {
        for (const QAction* action : shown->findChildren<QAction*>())
            for (const QKeySequence& keys : action->shortcuts())
                claimed.insert(CommandKeys::printed(keys));
        for (const QShortcut* shortcut : shown->findChildren<QShortcut*>())
            for (const QKeySequence& keys : shortcut->keys())
                claimed.insert(CommandKeys::printed(keys));
    }
    // A row that adds a modifier (Shift, from a focused terminal) reaches its
    // command's own keys: the terminal hands the key on without it.
    for (const CommandKeys::GuideSection& section : CommandKeys::guide())
        for (const CommandKeys::GuideRow& row : section.rows)
            for (const CommandKeys::Command command : row.commands) {
                // Both sides go through the same printed form, so keys are compared as the guide
                // would write them.
                const QString keys = CommandKeys::printed(CommandKeys::keys(command));
                EXPECT_TRUE(claimed.contains(keys)) << keys.toStdString() << " (" << row.does.toStdString()
                                                    << ") does nothing";
            }
    file->close();
}

// Edit ▸ Undo and Redo take the window's own steps back and forth, named
// after the step.
TEST_F(BenchWindowRootTest, UndoAndRedoTakeTheWindowsSteps)
{
    const auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The pointer is kept because the item renames itself: once a step is pushed, a search for
    // plain Undo would no longer find it.
    QAction* undo = item(*window, u"Undo"_s);
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());

    bool done = false;
    // A step that only sets and clears a flag, so the test can see which way it was last taken.
    struct Step : QUndoCommand {
        explicit Step(bool& flag) : QUndoCommand(u"Delete Task"_s), m_flag(flag) {}
        void redo() override { m_flag = true; }
        void undo() override { m_flag = false; }
        bool& m_flag;
    };
    // The stack takes ownership of the step and runs its redo at once, which is why the flag is
    // already set on the next line.
    windowUndo(window->state()).push(new Step(done));
    ASSERT_TRUE(done);
    EXPECT_EQ(undo->text(), u"Undo Delete Task"_s);

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(done);
    // Looked up only after the undo, when there is a step to redo and the item carries its name.
    QAction* redo = item(*window, u"Redo Delete Task"_s);
    ASSERT_NE(redo, nullptr);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(done);
}

// The window is at least 900 by 600, and tells the registry when it is on
// screen and when it has closed.
TEST_F(BenchWindowRootTest, TheWindowJoinsTheRegistryWhenShownAndLeavesItWhenClosed)
{
    const auto window = makeWindow();
    EXPECT_EQ(window->minimumSize(), QSize(900, 600));
    // Making a window is not enough to enter it in the registry; showing it is.
    EXPECT_TRUE(windows.order().isEmpty());
    window->show();
    EXPECT_EQ(windows.order(), QList<QUuid>{window->value().id});
    EXPECT_TRUE(window->rootView().isLead());
    bool asked = false;
    // The exchange returns the old value and stores true, so the first close is refused and the
    // second goes through.
    window->setCloseCheck([&asked] { return std::exchange(asked, true); });
    EXPECT_FALSE(window->close());
    // A refused close must leave the window registered, since it is still on screen.
    EXPECT_EQ(windows.order(), QList<QUuid>{window->value().id});
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(windows.order().isEmpty());
    // The window object outlives its closing here, so it can still be asked and must have given up
    // the lead.
    EXPECT_FALSE(window->rootView().isLead());
}

} // namespace
