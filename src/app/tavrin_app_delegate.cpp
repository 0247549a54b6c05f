#include "app/tavrin_app_delegate.h"

#include "app/outside_requests.h"
#include "code/workspace/code_workspace.h"

#include <QFileInfo>

#include <algorithm>

namespace TavrinAppDelegate {

QStringList busyAgents()
{
    return (busyTerminalAgents ? busyTerminalAgents() : QStringList()) +
           (busyHeadlessAgents ? busyHeadlessAgents() : QStringList());
}

QuitPrompt agentsPrompt(const QStringList& busy)
{
    const bool one = busy.size() == 1;
    return {one ? QStringLiteral("A coding agent is still running")
                : QStringLiteral("Coding agents are running in %1 checkouts").arg(busy.size()),
            busy.join(QStringLiteral(".\n")) + QStringLiteral(".\n\n") +
                QStringLiteral("Quitting Tavrin ends %1 wherever %2. Files already saved stay as they are.")
                    .arg(one ? QStringLiteral("it") : QStringLiteral("them"),
                         one ? QStringLiteral("it is") : QStringLiteral("they are"))};
}

QuitPrompt programsPrompt(qsizetype running)
{
    const bool one = running == 1;
    return {one ? QStringLiteral("A program is still running in a terminal")
                : QStringLiteral("Programs are running in %1 terminals").arg(running),
            one ? QStringLiteral("Quitting Tavrin ends it and the shell it runs in.")
                : QStringLiteral("Quitting Tavrin ends them and the shells they run in.")};
}

bool confirmQuit(const Questions& questions)
{
    if (!saveBeforeQuit(questions.askToSave))
        return false;
    if (const QStringList agents = busyAgents(); !agents.isEmpty() && !questions.confirmAgents(agentsPrompt(agents)))
        return false;
    const qsizetype programs = runningTerminalPrograms ? runningTerminalPrograms() : 0;
    return programs == 0 || questions.confirmPrograms(programsPrompt(programs));
}

QList<DockEntry> dockEntries()
{
    const QList<CodeWorkspace*>& workspaces = CodeWorkspace::live();
    if (workspaces.isEmpty())
        return {};
    return dockEntries(workspaces.constFirst()->repoLinks());
}

QList<DockEntry> dockEntries(const RepoLinks& repoLinks)
{
    const QList<CodeRepoLink>& links = repoLinks.links();
    QList<DockEntry> entries;
    for (const CodeRepoLink& link : links.first(std::min<qsizetype>(dockEntryLimit, links.size())))
        entries.append({link.name, link.path});
    return entries;
}

QStringList outsideRequests(const QStringList& arguments)
{
    QStringList requests;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(u'-'))
            continue;
        requests.append(OutsideRequests::isAddress(argument) ? argument : QFileInfo(argument).absoluteFilePath());
    }
    return requests;
}

} // namespace TavrinAppDelegate
