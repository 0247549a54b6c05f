#include "app/menu_commands.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/diagnostics.h"
#include "app/shell_log.h"
#include "app/window_undo.h"
#include "editor/editor_commands.h"
#include "editor/editor_find.h"
#include "platform/file_name_bytes.h"
#include "platform/recent_documents.h"
#include "ui/command_keys.h"
#include "ui/text_scale.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QUndoStack>

namespace MenuCommands {
namespace {

using CommandKeys::Command;

constexpr double diagnosticsSeconds = 7200;

QAction* addItem(QMenu* menu, const QString& title, const QKeySequence& keys, QObject* context,
                 std::function<void()> action)
{
    QAction* item = menu->addAction(title);
    item->setShortcut(keys);
    QObject::connect(item, &QAction::triggered, context, std::move(action));
    return item;
}

void copyDiagnostics(QWidget* parent)
{
    const QString text = Diagnostics::report(diagnosticsSeconds);
    QGuiApplication::clipboard()->setText(text);
    const qsizetype lines = text.split(u'\n', Qt::SkipEmptyParts).size();
    QMessageBox::information(parent, QStringLiteral("Diagnostics copied"),
                             QStringLiteral("This run's log and the versions it ran on are on the clipboard \u2014 %1 "
                                            "lines, with nothing from your projects in them beyond what the log "
                                            "already says.")
                                 .arg(lines));
}

// Save and Wrap Lines act on the editor of the active window, and are off
// while it has none (Save also while there is nothing it could write).
QAction* addSave(QMenu* menu, QWidget& window)
{
    EditorCommands& commands = EditorCommands::shared();
    QAction* save = addItem(menu, QStringLiteral("Save"), CommandKeys::keys(Command::save), &window, [&commands] {
        if (EditorCommandTarget* target = commands.current(); target && target->canSave())
            target->save();
    });
    const auto refresh = [save, &commands] { save->setEnabled(commands.current() && commands.current()->canSave()); };
    QObject::connect(&commands, &EditorCommands::changed, save, refresh);
    QObject::connect(menu, &QMenu::aboutToShow, save, refresh);
    refresh();
    return save;
}

QAction* addWrapLines(QMenu* menu, QWidget& window)
{
    EditorCommands& commands = EditorCommands::shared();
    QAction* wrap = menu->addAction(QStringLiteral("Wrap Lines"));
    wrap->setCheckable(true);
    wrap->setShortcut(CommandKeys::keys(Command::wrapLines));
    QObject::connect(wrap, &QAction::triggered, &window, [&commands](bool on) {
        if (EditorCommandTarget* target = commands.current())
            target->setWraps(on);
    });
    const auto refresh = [wrap, &commands] {
        wrap->setEnabled(commands.current() != nullptr);
        wrap->setChecked(commands.current() && commands.current()->wraps());
    };
    QObject::connect(&commands, &EditorCommands::changed, wrap, refresh);
    QObject::connect(menu, &QMenu::aboutToShow, wrap, refresh);
    refresh();
    return wrap;
}

// The Find submenu; `benchSearch` takes Find… first and says whether it did.
void addFindMenu(QMenu* edit, QWidget& window, const std::function<bool()>& benchSearch)
{
    EditorFind::watch();
    QMenu* find = edit->addMenu(QStringLiteral("Find"));
    using Action = EditorFind::Action;
    addItem(find, QStringLiteral("Find\u2026"), CommandKeys::keys(Command::find), &window, [benchSearch] {
        if (!benchSearch || !benchSearch())
            EditorFind::perform(Action::showFind);
    });
    const std::pair<const char*, std::pair<Command, Action>> items[] = {
        {"Find and Replace\u2026", {Command::findAndReplace, Action::showReplace}},
        {"Find Next", {Command::findNext, Action::nextMatch}},
        {"Find Previous", {Command::findPrevious, Action::previousMatch}},
        {"Use Selection for Find", {Command::useSelectionForFind, Action::setSearchString}},
    };
    for (const auto& [title, item] : items) {
        const Action action = item.second;
        addItem(find, QString::fromUtf8(title), CommandKeys::keys(item.first), &window,
                [action] { EditorFind::perform(action); });
    }
}

// Open… and Open Recent: the files and folders Tavrin was last handed, newest
// first, each opened again as from outside, then Clear Menu.
void addOpening(QMenu* file, QWidget& window, const Actions& actions)
{
    if (!actions.chooseAndOpen || !actions.open)
        return;
    addItem(file, QStringLiteral("Open\u2026"), CommandKeys::keys(Command::open), &window,
            [&window, choose = actions.chooseAndOpen] { choose(&window); });
    QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
    QObject::connect(recent, &QMenu::aboutToShow, &window, [recent, &window, open = actions.open] {
        recent->clear();
        for (const QString& path : RecentDocuments::read()) {
            // A name that is not UTF-8 shows its stray bytes as "\xNN".
            const QString title = FileNameBytes::shown(path.sliced(path.lastIndexOf(u'/') + 1));
            addItem(recent, title, {}, &window, [open, path] { open({path}); });
        }
        recent->addSeparator();
        QAction* clear = addItem(recent, QStringLiteral("Clear Menu"), {}, &window, [] {
            if (auto cleared = RecentDocuments::clear(); !cleared)
                qCWarning(lcShell, "%s", qPrintable(cleared.error().message()));
        });
        clear->setEnabled(recent->actions().size() > 2);
    });
    file->addSeparator();
}

// Export Bench… and Import Bench…, without keys of their own.
void addBenchFile(QMenu* file, QWidget& window, const Actions& actions)
{
    const std::pair<QString, std::function<void(QWidget*)>> items[] = {
        {QStringLiteral("Export Bench\u2026"), actions.exportBench},
        {QStringLiteral("Import Bench\u2026"), actions.importBench}};
    bool added = false;
    for (const auto& [title, run] : items) {
        if (!run)
            continue;
        addItem(file, title, {}, &window, [&window, run] { run(&window); });
        added = true;
    }
    if (added)
        file->addSeparator();
}

// Close and Save, then Quit, which every window's File menu ends with.
void addClosing(QMenu* file, QMainWindow& window, const std::function<void()>& quit)
{
    addItem(file, QStringLiteral("Close"), CommandKeys::keys(Command::closeWindow), &window,
            [&window] { window.close(); });
    addSave(file, window);
    file->addSeparator();
    addItem(file, QStringLiteral("Quit"), CommandKeys::keys(Command::quit), &window, quit);
}

} // namespace

bool canGoBack(const AppState& state)
{
    return state.isOnProjectPage() || !state.navigation().history().isEmpty();
}

bool goBack(AppState& state)
{
    if (state.isOnProjectPage()) {
        state.closeProject();
        return true;
    }
    const std::optional<BenchLocation> newest = state.navigation().popHistory();
    if (!newest)
        return false;
    state.restore(*newest);
    return true;
}

void install(QMainWindow& window, AppState& state, const Actions& actions)
{
    QMenuBar* bar = window.menuBar();
    AppWide& wide = state.wide();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    if (actions.newWindow)
        addItem(file, QStringLiteral("New Window"), CommandKeys::keys(Command::newWindow), &window, actions.newWindow);
    // A task where one has a place (a project in focus, the week), else a project.
    QAction* newItem = addItem(file, QString(), CommandKeys::keys(Command::newItem), &window, [&state] {
        if (state.newMakesTask())
            state.startNew();
        else
            state.modals().newProject();
    });
    QAction* newProject = addItem(file, QStringLiteral("New Project"), CommandKeys::keys(Command::newProject), &window,
                                  [&state] { state.modals().newProject(); });
    file->addSeparator();
    addOpening(file, window, actions);
    addBenchFile(file, window, actions);
    addClosing(file, window, actions.quit);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // The window's own steps (a deleted task, say); a text field with the
    // focus takes the same keys for its typing first.
    QUndoStack& steps = windowUndo(state);
    QAction* undo = steps.createUndoAction(edit, QStringLiteral("Undo"));
    undo->setShortcut(CommandKeys::keys(Command::undo));
    edit->addAction(undo);
    QAction* redo = steps.createRedoAction(edit, QStringLiteral("Redo"));
    redo->setShortcut(CommandKeys::keys(Command::redo));
    edit->addAction(redo);
    edit->addSeparator();
    // Without an editor in the window, Find searches the bench while planning
    // is shown.
    addFindMenu(edit, window, [&state] {
        if (EditorCommands::shared().current() || state.place().benchSection() != BenchSection::planning)
            return false;
        state.search().openSearch();
        return true;
    });
    if (actions.openSettings) {
        edit->addSeparator();
        addItem(edit, QStringLiteral("Settings\u2026"), CommandKeys::keys(Command::settings), &window,
                actions.openSettings);
    }

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    QAction* back =
        addItem(view, QStringLiteral("Back"), CommandKeys::keys(Command::back), &window, [&state] { goBack(state); });
    view->addSeparator();
    // The lead window's background work reads the forges on every step.
    addItem(view, QStringLiteral("Read GitHub"), CommandKeys::keys(Command::readForges), &window,
            [&wide] { wide.askForForgeRead(); });
    view->addSeparator();
    QAction* bigger = addItem(view, QStringLiteral("Bigger"), CommandKeys::keys(Command::bigger), &window,
                              [&wide] { wide.stepTextScale(TextScale::step); });
    QAction* smaller = addItem(view, QStringLiteral("Smaller"), CommandKeys::keys(Command::smaller), &window,
                               [&wide] { wide.stepTextScale(-TextScale::step); });
    QAction* actual = addItem(view, QStringLiteral("Actual Size"), CommandKeys::keys(Command::actualSize), &window,
                              [&wide] { wide.setTextScale(TextScale::actualSize); });
    view->addSeparator();
    addWrapLines(view, window);
    view->addSeparator();
    if (actions.openTimeLog)
        addItem(view, QStringLiteral("Time Log"), {}, &window, actions.openTimeLog);
    // A tray item cannot be dragged away as a menu-bar item can: this takes
    // the clock out of the tray and puts it back.
    QAction* trayClock = view->addAction(QStringLiteral("Clock in Tray"));
    trayClock->setCheckable(true);
    QObject::connect(trayClock, &QAction::triggered, &window, [&wide](bool on) { wide.setShowsMenuBarClock(on); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    if (actions.showKeys) {
        addItem(help, QStringLiteral("Keys"), {}, &window, actions.showKeys);
        help->addSeparator();
    }
    if (actions.reportBug)
        addItem(help, QStringLiteral("Report a Bug\u2026"), {}, &window, actions.reportBug);
    addItem(help, QStringLiteral("Copy Diagnostics"), {}, &window, [&window] { copyDiagnostics(&window); });
    QAction* updates = nullptr;
    if (actions.checkForUpdates) {
        help->addSeparator();
        updates = addItem(help, QStringLiteral("Check for Updates\u2026"), {}, &window, actions.checkForUpdates);
    }

    auto refresh = [&state, &wide, newItem, newProject, back, bigger, smaller, actual, trayClock, updates, actions] {
        // Where the first item starts a project too, the menu shows it once and
        // that one item takes both keys.
        const bool makesTask = state.newMakesTask();
        newItem->setText(makesTask ? QStringLiteral("New Task") : QStringLiteral("New Project"));
        QList<QKeySequence> newKeys{CommandKeys::keys(Command::newItem)};
        if (!makesTask)
            newKeys.append(CommandKeys::keys(Command::newProject));
        newItem->setShortcuts(newKeys);
        newProject->setVisible(makesTask);
        trayClock->setChecked(wide.showsMenuBarClock());
        back->setEnabled(canGoBack(state));
        bigger->setEnabled(TextScale::canGrow(wide.textScale()));
        smaller->setEnabled(TextScale::canShrink(wide.textScale()));
        actual->setEnabled(wide.textScale() != TextScale::actualSize);
        if (updates)
            updates->setEnabled(!actions.canCheckForUpdates || actions.canCheckForUpdates());
    };
    QObject::connect(&wide, &AppWide::changed, &window, refresh);
    QObject::connect(&state.navigation(), &BenchNavigation::historyChanged, &window, refresh);
    QObject::connect(&state.navigation(), &BenchNavigation::locationChanged, &window, refresh);
    for (QMenu* menu : {file, edit, view, help})
        QObject::connect(menu, &QMenu::aboutToShow, &window, refresh);
    refresh();
}

void installFileWindow(QMainWindow& window, const Actions& actions)
{
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    addOpening(file, window, actions);
    addClosing(file, window, actions.quit);
    addFindMenu(bar->addMenu(QStringLiteral("&Edit")), window, {});
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    addWrapLines(view, window);
}

} // namespace MenuCommands
