#include "app/tavrin_app_delegate.h"

#include "app/app_state.h"
#include "app/shell_log.h"
#include "app/tavrin_link.h"
#include "loose/loose_language_root.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace TavrinAppDelegate {
namespace {

// An argument that starts with a scheme is an address; anything else a path.
bool looksLikeAddress(const QString& argument)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(argument).hasMatch();
}

void openFile(const QString& path, AppState& state)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        qCWarning(lcShell, "Nothing to open at %s", qPrintable(path));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (info.isDir())
        state.setFolderRequest(url);
    else if (openFileWindow && !LooseLanguageRoot::checkoutOf(info.absoluteFilePath()))
        openFileWindow(info.absoluteFilePath());
    else
        state.setFileRequest(FileRequest{.file = url});
}

} // namespace

int runningAgents()
{
    return (runningTerminalAgents ? runningTerminalAgents() : 0) +
           (runningHeadlessAgents ? runningHeadlessAgents() : 0);
}

AgentsPrompt agentsPrompt(int count)
{
    const bool one = count == 1;
    return {one ? QStringLiteral("A coding agent is still running")
                : QStringLiteral("Coding agents are running in %1 checkouts").arg(count),
            QStringLiteral("Quitting Tavrin ends %1 wherever %2. Files already saved stay as they are.")
                .arg(one ? QStringLiteral("it") : QStringLiteral("them"),
                     one ? QStringLiteral("it is") : QStringLiteral("they are"))};
}

bool confirmQuit(const Questions& questions)
{
    if (!saveBeforeQuit(questions.askToSave))
        return false;
    const int agents = runningAgents();
    return agents <= 0 || questions.confirmAgents(agentsPrompt(agents));
}

void openURLs(const QStringList& arguments, AppState& state)
{
    for (const QString& argument : arguments) {
        if (!looksLikeAddress(argument)) {
            openFile(argument, state);
            continue;
        }
        const QUrl url(argument, QUrl::StrictMode);
        if (url.scheme() == QLatin1StringView(TavrinLink::scheme)) {
            auto link = TavrinLink::parse(url);
            if (!link) {
                qCWarning(lcShell, "Ignored the link %s: %s", qPrintable(argument), qPrintable(link.error()));
                continue;
            }
            qCInfo(lcShell, "Opening %s", qPrintable(link->url().toString()));
            state.openLink(*link);
        } else if (url.isLocalFile()) {
            openFile(url.toLocalFile(), state);
        } else {
            qCWarning(lcShell, "Ignored %s: only tavrin links and files are opened from outside", qPrintable(argument));
        }
    }
}

QStringList outsideRequests(const QStringList& arguments)
{
    QStringList requests;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(u'-'))
            continue;
        requests.append(looksLikeAddress(argument) ? argument : QFileInfo(argument).absoluteFilePath());
    }
    return requests;
}

} // namespace TavrinAppDelegate
