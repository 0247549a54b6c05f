#include "model/branch_prefix.h"

#include "model/branch_slug.h"

namespace {

bool isIssueMark(QChar c)
{
    return c == u'#' || c == u'!';
}

QStringView withoutIssueMarks(QStringView issueRef)
{
    while (!issueRef.isEmpty() && isIssueMark(issueRef.front()))
        issueRef = issueRef.sliced(1);
    while (!issueRef.isEmpty() && isIssueMark(issueRef.back()))
        issueRef.chop(1);
    return issueRef;
}

} // namespace

QString prefix(BranchPrefix branchPrefix)
{
    if (branchPrefix == BranchPrefix::none)
        return {};
    return rawText(branchPrefix) + u'/';
}

QString label(BranchPrefix branchPrefix)
{
    if (branchPrefix == BranchPrefix::none)
        return QStringLiteral("NONE");
    return rawText(branchPrefix).toUpper() + u'/';
}

QString branchName(BranchPrefix branchPrefix, const std::optional<QString>& issueRef, const QString& title)
{
    const QString joined = issueRef ? withoutIssueMarks(*issueRef).toString() + u' ' + title : title;
    const QString slug = branchSlug(joined);
    if (slug.isEmpty())
        return {};
    return prefix(branchPrefix) + slug;
}
