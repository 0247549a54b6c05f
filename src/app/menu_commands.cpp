#include "app/menu_commands.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/diagnostics.h"
#include "app/window_undo.h"
#include "editor/editor_commands.h"
#include "editor/editor_find.h"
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

constexpr double diagnosticsSeconds = 7200;

QAction* addItem(QMenu* menu, const QString& title, const QList<QKeySequence>& keys, QObject* context,
                 std::function<void()> action)
{
    QAction* item = menu->addAction(title);
    item->setShortcuts(keys);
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
    QAction* save = addItem(menu, QStringLiteral("Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &window, [&commands] {
        if (EditorCommandTarget* target = commands.current(); target && target->canSave())
            target->save();
    });
    const auto refresh = [save, &commands] {
        save->setEnabled(commands.current() && commands.current()->canSave());
    };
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
    wrap->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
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
    addItem(find, QStringLiteral("Find\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_F)}, &window, [benchSearch] {
        if (!benchSearch || !benchSearch())
            EditorFind::perform(Action::showFind);
    });
    const std::pair<const char*, std::pair<QKeySequence, Action>> items[] = {
        {"Find and Replace\u2026", {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), Action::showReplace}},
        {"Find Next", {QKeySequence(Qt::CTRL | Qt::Key_G), Action::nextMatch}},
        {"Find Previous", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), Action::previousMatch}},
        // Ctrl+E is the task modal's Edit: a key two shortcuts of one window
        // share fires neither.
        {"Use Selection for Find", {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), Action::setSearchString}},
    };
    for (const auto& [title, item] : items) {
        const Action action = item.second;
        addItem(find, QString::fromUtf8(title), {item.first}, &window, [action] { EditorFind::perform(action); });
    }
}

// Close and Save, then Quit, which every window's File menu ends with.
void addClosing(QMenu* file, QMainWindow& window, const std::function<void()>& quit)
{
    addItem(file, QStringLiteral("Close"), {QKeySequence::Close}, &window, [&window] { window.close(); });
    addSave(file, window);
    file->addSeparator();
    addItem(file, QStringLiteral("Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, &window, quit);
}

} // namespace

bool canGoBack(const AppState& state)
{
    return state.isOnProjectPage() || !state.history().isEmpty();
}

bool goBack(AppState& state)
{
    if (state.isOnProjectPage()) {
        state.closeProject();
        return true;
    }
    const std::optional<AppState::Location> newest = state.popHistory();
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
        addItem(file, QStringLiteral("New Window"), {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)}, &window,
                actions.newWindow);
    // A task where one has a place (a project in focus, the week), else a project.
    QAction* newItem =
        addItem(file, QString(), {QKeySequence(Qt::CTRL | Qt::Key_N)}, &window, [&state] { state.startNew(); });
    addItem(file, QStringLiteral("New Project"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, &window,
            [&state] { state.newProject(); });
    addClosing(file, window, actions.quit);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // The window's own steps (a deleted task, say); a text field with the
    // focus takes the same keys for its typing first.
    QUndoStack& steps = windowUndo(state);
    QAction* undo = steps.createUndoAction(edit, QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addAction(undo);
    QAction* redo = steps.createRedoAction(edit, QStringLiteral("Redo"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addAction(redo);
    edit->addSeparator();
    // Without an editor in the window, Find searches the bench while planning
    // is shown.
    addFindMenu(edit, window, [&state] {
        if (EditorCommands::shared().current() || state.benchSection() != BenchSection::planning)
            return false;
        state.openSearch();
        return true;
    });

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    QAction* back = addItem(view, QStringLiteral("Back"), {QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)}, &window,
                            [&state] { goBack(state); });
    view->addSeparator();
    // The lead window's background work reads the forges on every step.
    addItem(view, QStringLiteral("Read GitHub"), {QKeySequence(Qt::CTRL | Qt::Key_R)}, &window,
            [&wide] { wide.setRefreshToken(wide.refreshToken() + 1); });
    view->addSeparator();
    // Ctrl+= takes the same step through the app-wide key monitor.
    QAction* bigger = addItem(view, QStringLiteral("Bigger"), {QKeySequence(Qt::CTRL | Qt::Key_Plus)}, &window,
                              [&wide] { wide.stepTextScale(TextScale::step); });
    QAction* smaller = addItem(view, QStringLiteral("Smaller"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &window,
                               [&wide] { wide.stepTextScale(-TextScale::step); });
    QAction* actual = addItem(view, QStringLiteral("Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &window,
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

    auto refresh = [&state, &wide, newItem, back, bigger, smaller, actual, trayClock, updates, actions] {
        newItem->setText(state.newMakesTask() ? QStringLiteral("New Task") : QStringLiteral("New Project"));
        trayClock->setChecked(wide.showsMenuBarClock());
        back->setEnabled(canGoBack(state));
        bigger->setEnabled(TextScale::canGrow(wide.textScale()));
        smaller->setEnabled(TextScale::canShrink(wide.textScale()));
        actual->setEnabled(wide.textScale() != TextScale::actualSize);
        if (updates)
            updates->setEnabled(!actions.canCheckForUpdates || actions.canCheckForUpdates());
    };
    QObject::connect(&wide, &AppWide::changed, &window, refresh);
    QObject::connect(&state, &AppState::historyChanged, &window, refresh);
    QObject::connect(&state, &AppState::locationChanged, &window, refresh);
    for (QMenu* menu : {file, edit, view, help})
        QObject::connect(menu, &QMenu::aboutToShow, &window, refresh);
    refresh();
}

void installFileWindow(QMainWindow& window, const Actions& actions)
{
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    addClosing(file, window, actions.quit);
    addFindMenu(bar->addMenu(QStringLiteral("&Edit")), window, {});
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    addWrapLines(view, window);
}

} // namespace MenuCommands
