/*
 * Builds the short texts shown for issues: the count summary of a list and a message cut to a
 * length.
 */
#include "text/syntax_issue.h"

#include <QStringList>

#include <algorithm>

QString SyntaxIssue::summary(const QList<SyntaxIssue>& issues, Source source, qsizetype more)
{
    const auto errors = std::ranges::count(issues, Severity::error, &SyntaxIssue::severity);
    // Whatever isn't an error is counted as a warning, so a third severity would need its own
    // count here.
    const auto warnings = issues.size() - errors;
    const QString errorWord =
        source == Source::languageServer ? QStringLiteral("error") : QStringLiteral("syntax error");

    QStringList parts;
    if (errors == 1)
        parts << QStringLiteral("1 ") + errorWord;
    else if (errors > 1)
        parts << QStringLiteral("%1 %2s").arg(errors).arg(errorWord);
    if (warnings == 1)
        parts << QStringLiteral("1 warning");
    else if (warnings > 1)
        parts << QStringLiteral("%1 warnings").arg(warnings);
    if (more > 0 && !parts.isEmpty())
        parts << QStringLiteral("+%1 more").arg(more);
    return parts.join(QStringLiteral(", "));
}

QString SyntaxIssue::shortened(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.toString();
    qsizetype kept = std::max<qsizetype>(limit - 1, 0);
    // With a limit of 5, "abcdefgh" becomes "abcd…". If the last kept unit is the first half of a
    // surrogate pair, it is dropped as well, so the result may be one unit shorter than the limit.
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    return text.first(kept).toString() + QChar(0x2026);
}
