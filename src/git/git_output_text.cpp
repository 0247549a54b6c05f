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
    return lines.mid(std::max<qsizetype>(0, lines.size() - kept)).join(u' ');
}

std::optional<QString> gitValue(const std::optional<Tools::Output>& output)
{
    if (!output || output->status != 0)
        return std::nullopt;
    return output->stdout.trimmed();
}

std::optional<Tools::Output> gitRunOutput(std::expected<Tools::Output, Tools::RunError> run)
{
    if (run)
        return *std::move(run);
    switch (run.error().kind()) {
    case Tools::RunError::Kind::timedOut:
        return std::nullopt;
    case Tools::RunError::Kind::failedToStart:
        return Tools::Output{.stderr = run.error().message(), .status = -1};
    }
    return std::nullopt;
}
