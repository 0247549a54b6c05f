#include "git/git_branches.h"
#include "git/git_output_text.h"

#include <QDateTime>

namespace GitBranches {

std::optional<Tools::Output> runGit(const QString& git, const QStringList& arguments, std::chrono::milliseconds limit)
{
    // Through env so that git never waits on a terminal for credentials; no
    // hook of the repository runs and no file-system monitor is started.
    QStringList all{QStringLiteral("GIT_TERMINAL_PROMPT=0"),
                    git,
                    QStringLiteral("-c"),
                    QStringLiteral("core.hooksPath=/dev/null"),
                    QStringLiteral("-c"),
                    QStringLiteral("core.fsmonitor=false")};
    all += arguments;
    return gitRunOutput(Tools::run(QStringLiteral("/usr/bin/env"), {.arguments = all, .limit = limit}));
}

std::optional<QString> locateGit()
{
    return Tools::locate(QStringLiteral("git"), QDateTime::currentDateTimeUtc());
}

QString missingGitMessage(const QString& ending)
{
    return Tools::missingToolMessage(QStringLiteral("git"), ending);
}

} // namespace GitBranches
