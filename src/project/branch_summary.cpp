/*
 * Makes a readable title out of a branch's last commit or, failing that, its name.
 */
#include "project/branch_summary.h"

#include <QStringList>

QString BranchSummary::suggestedTitle() const
{
    if (!subject.isEmpty())
        return subject;
    // Skipping empty parts lets "fix/" give "Fix"; a name of slashes alone has no parts and is
    // kept whole.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString title = parts.isEmpty() ? name : parts.last();
    title.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
}
