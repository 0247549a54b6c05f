#include "forge/branch_summary.h"

#include <QStringList>

QString BranchSummary::suggestedTitle() const
{
    if (!subject.isEmpty())
        return subject;
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    QString title = parts.isEmpty() ? name : parts.last();
    title.replace(u'-', u' ').replace(u'_', u' ');
    if (title.isEmpty())
        return name;
    // The first character's capital may be longer than it ("ß" gives "SS").
    const qsizetype first = title.front().isHighSurrogate() && title.size() > 1 ? 2 : 1;
    return title.first(first).toUpper() + title.sliced(first);
}
