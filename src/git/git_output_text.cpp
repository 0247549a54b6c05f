/*
 * Boils the output of a git run down to one line for a message, or to a bare value.
 */
#include "git/git_output_text.h"

#include <QStringList>

#include <algorithm>

QString gitLastLines(const QString& stderrText, GitHints hints)
{
    constexpr qsizetype kept = 3;
    QStringList lines;
    for (const QStringView line : QStringView(stderrText).split(u'\n', Qt::SkipEmptyParts)) {
        if (hints == GitHints::drop && line.startsWith(u"hint:"))
            continue;
        lines.append(line.toString());
    }
    // With five lines left the cut starts at index 2; with two, the maximum holds it at 0 and both
    // stay.
    return lines.mid(std::max<qsizetype>(0, lines.size() - kept)).join(u' ');
}

std::optional<QString> gitValue(const std::expected<Tools::Output, GitError>& output)
{
    if (!output || output->status != 0)
        return std::nullopt;
    return output->stdout.trimmed();
}
