#pragma once

#include <QStringList>

#include <functional>

class AppState;
class QMainWindow;
class QWidget;

// The window's menu bar: a new window, a new task, opening files, exporting
// and importing the bench, closing and quitting, the bench search, the settings, Back, reading the forges again,
// the text scale, the time log and the tray clock, and the diagnostics. Items
// are disabled while they could do nothing, and follow the window state and
// the text scale as they change.
namespace MenuCommands {

struct Actions {
    // Opens another bench window; present where windows can be opened.
    std::function<void()> newWindow;
    // Quits after the quit questions; does nothing when they say no.
    std::function<void()> quit;
    // The window of keyboard keys, and the bug report; present where those
    // windows can be opened.
    std::function<void()> showKeys;
    std::function<void()> reportBug;
    // Present only while an update check can be offered.
    std::function<bool()> canCheckForUpdates;
    std::function<void()> checkForUpdates;
    // The single "Time" window with the time log.
    std::function<void()> openTimeLog;
    // The one settings window; present where it can be opened.
    std::function<void()> openSettings;
    // The same window on its Account page, where the hosted account signs in
    // and takes the authenticator code; present where it can be opened.
    std::function<void()> openAccountSettings;
    // The same window on its Connections page, where the forges are signed
    // in to; present where it can be opened.
    std::function<void()> openConnectionsSettings;
    // The open dialog over the window, and opening files, folders and links
    // as from outside; present where they can be opened.
    std::function<void(QWidget* window)> chooseAndOpen;
    std::function<void(const QStringList& locations)> open;
    // Export Bench… and Import Bench… over the window; present where the
    // bench file can be written and read.
    std::function<void(QWidget* window)> exportBench;
    std::function<void(QWidget* window)> importBench;
};

void install(QMainWindow& window, AppState& state, const Actions& actions);
// The menu bar of a file's own window: Open… and Open Recent, Save, Close and
// Quit, and Wrap Lines.
void installFileWindow(QMainWindow& window, const Actions& actions);

// The "Back" command: closes an open project page, else restores the newest
// place of the history; false when there was nothing to go back to.
bool goBack(AppState& state);
bool canGoBack(const AppState& state);

} // namespace MenuCommands
