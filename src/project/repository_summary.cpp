/*
 * Words a repository's status line from its own fields and the time passed in, with the push age
 * cut down to whole units by integer division.
 */
#include "project/repository_summary.h"

namespace {

QString pushAge(qint64 seconds)
{
    if (seconds < 3600)
        return QStringLiteral("Pushed just now");
    if (seconds < 86400)
        return QStringLiteral("Pushed %1 hours ago").arg(seconds / 3600);
    if (seconds < 1209600)
        return QStringLiteral("Pushed %1 days ago").arg(seconds / 86400);
    // Weeks begin at 14 days and months at 60, so either count is at least 2: 20 days gives
    // 1728000 / 604800 = 2.
    if (seconds < 5184000)
        return QStringLiteral("Pushed %1 weeks ago").arg(seconds / 604800);
    return QStringLiteral("Pushed %1 months ago").arg(seconds / 2592000);
}

} // namespace

QString RepositorySummary::statusLine(const QDateTime& now) const
{
    if (packagesOnly)
        return QStringLiteral("Packages only. No login on this computer can reach it.");
    const QString branch = defaultBranchName.value_or(QStringLiteral("main"));
    if (!pushedAt)
        return branch;
    return pushAge(pushedAt->secsTo(now)) + QStringLiteral(" · ") + branch;
}
