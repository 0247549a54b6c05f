#pragma once

#include "app/save_before_quit.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the app answers that its windows do not: whether a quit may go on, and
// which arguments name links and files handed in from outside.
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

int runningAgents();
AgentsPrompt agentsPrompt(int count);

// Unsaved edits first (a cancel there stops at once), then running agents.
bool confirmQuit(const Questions& questions);

// The process's arguments that name links or files: options are dropped and
// relative paths made absolute, so that another start can forward them.
QStringList outsideRequests(const QStringList& arguments);

} // namespace TavrinAppDelegate
