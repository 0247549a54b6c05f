/*
 * Turns a rollup's counts into one line, leaving out each count below one and falling back to a
 * fixed phrase when none is left.
 */
#include "project/rollup_summary.h"

#include <QStringList>

QString rollupSummaryText(const ProjectRollup& rollup)
{
    const int behind = rollup.major + rollup.minor + rollup.patch;
    // Ready and blocked packages are counted out of those behind: 5 behind with 2 ready and 1
    // blocked leaves 2 to check.
    const int toCheck = behind - rollup.ready - rollup.blocked;
    QStringList parts;
    const auto add = [&parts](int count, const char* word) {
        if (count >= 1)
            parts.append(QString::number(count) + QLatin1String(word));
    };
    add(toCheck, " to check");
    add(rollup.ready, " ready");
    add(rollup.blocked, " blocked");
    add(rollup.pending, " checking");
    if (parts.isEmpty()) {
        const int tracked = behind + rollup.current + rollup.pending + rollup.skipped;
        parts.append(tracked > 0 ? QStringLiteral("everything current") : QStringLiteral("nothing tracked yet"));
    }
    return QStringLiteral("Open in Stack — ") + parts.join(QStringLiteral(", "));
}
