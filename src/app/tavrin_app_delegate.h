#pragma once

#include "app/save_before_quit.h"

#include <QString>
#include <QStringList>

#include <functional>

class AppState;

// What the app answers that its windows do not: whether a quit may go on, and
// the links and files handed in from outside.
namespace TavrinAppDelegate {

struct AgentsPrompt {
    QString message;
    QString informativeText;
};

// How the quit questions are put: a save question per unsaved edit, then,
// when coding agents still run, "Quit" (true) or "Cancel" (false).
struct Questions {
    SaveQuestion askToSave;
    std::function<bool(const AgentsPrompt&)> confirmAgents;
};

// The running coding agents, in terminals and headless; each stays empty until
// its owner installs it, and an empty one counts none.
inline std::function<int()> runningTerminalAgents;
inline std::function<int()> runningHeadlessAgents;

// Opens a file that lies in no checkout in a window of its own; installed by
// the app at start. Without it such a file becomes a request like any other.
inline std::function<void(const QString& path)> openFileWindow;

int runningAgents();
AgentsPrompt agentsPrompt(int count);

// Unsaved edits first (a cancel there stops at once), then running agents.
bool confirmQuit(const Questions& questions);

// Each argument in order: a "tavrin" link goes to the window state, which
// shows what it names; a local file in no checkout opens in a window of its
// own; any other local file or folder (a path or a file: address) becomes a
// request to open it. Anything else, a link that does not parse and
// a path where nothing exists are skipped with the reason in the log. Nothing
// here starts a program, makes a worktree or switches a branch.
void openURLs(const QStringList& arguments, AppState& state);

// The process's arguments that name links or files: options are dropped and
// relative paths made absolute, so that another start can forward them.
QStringList outsideRequests(const QStringList& arguments);

} // namespace TavrinAppDelegate
