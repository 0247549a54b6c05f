#pragma once

#include "app/save_before_quit.h"

#include <QString>
#include <QStringList>

#include <functional>

class RepoLinks;

// What the app answers that its windows do not: whether a quit may go on, and
// which arguments name links and files handed in from outside.
namespace TavrinAppDelegate {

// A question the quit puts before it ends work still going on.
struct QuitPrompt {
    QString message;
    QString informativeText;
};

// How the quit questions are put: a save question per unsaved edit, then,
// when coding agents still run, and then when programs run in terminals,
// "Quit" (true) or "Cancel" (false).
struct Questions {
    SaveQuestion askToSave;
    std::function<bool(const QuitPrompt&)> confirmAgents;
    std::function<bool(const QuitPrompt&)> confirmPrograms;
};

// The coding agents at work or waiting on the user, in terminals and
// headless, each named with what it is doing ("Claude Code in glaze is
// working"); each stays empty until its owner installs it, and an empty one
// names none. An agent idle after its turn is not among them.
inline std::function<QStringList()> busyTerminalAgents;
inline std::function<QStringList()> busyHeadlessAgents;

QStringList busyAgents();
// The question for those agents: how many, then which.
QuitPrompt agentsPrompt(const QStringList& busy);

// How many terminals run a program in front of their shell, which the quit
// would end; empty until the app installs it, and an empty one counts none.
inline std::function<qsizetype()> runningTerminalPrograms;
// The question for `running` (at least one) of them.
QuitPrompt programsPrompt(qsizetype running);

// Unsaved edits first (a cancel there stops at once), then running agents,
// then programs running in terminals.
bool confirmQuit(const Questions& questions);

// A linked repository the app's menu outside its windows lists: its name and
// folder.
struct DockEntry {
    QString name;
    QString path;

    friend bool operator==(const DockEntry&, const DockEntry&) = default;
};
// The most the menu lists.
inline constexpr int dockEntryLimit = 12;
// The linked repositories of the first live code workspace, in their order,
// at most `dockEntryLimit`; none without a workspace.
QList<DockEntry> dockEntries();
// The same of `links`.
QList<DockEntry> dockEntries(const RepoLinks& links);

// The process's arguments that name links or files: options are dropped and
// relative paths made absolute, so that another start can forward them.
QStringList outsideRequests(const QStringList& arguments);

} // namespace TavrinAppDelegate
