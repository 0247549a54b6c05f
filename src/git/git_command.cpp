#include "git/git_command.h"

#include "git/git_output_text.h"
#include <QDateTime>

#include <chrono>

namespace GitCommand {

namespace {

// The status a shell gives for a command it cannot find.
constexpr int notFoundStatus = 127;
// How many of git's last lines make the message.
constexpr qsizetype messageLines = 3;

QString trimmedLine(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(line[start]))
        ++start;
    while (end > start && blank(line[end - 1]))
        --end;
    return line.sliced(start, end - start).toString();
}

} // namespace

std::optional<Tools::Output> run(const QStringList& arguments, const QString& checkout, double limitSeconds)
{
    const auto git = Tools::locate(QStringLiteral("git"), QDateTime::currentDateTimeUtc());
    if (!git)
        return Tools::Output{.stderr = Tools::missingToolMessage(QStringLiteral("git"), QStringLiteral(".")),
                             .status = notFoundStatus};

    // Through env so that the settings reach git whatever else the environment
    // holds: no credential prompt on a terminal, no editor for messages.
    QStringList all{QStringLiteral("GIT_TERMINAL_PROMPT=0"), QStringLiteral("GIT_EDITOR=true"),
                    QStringLiteral("GIT_MERGE_AUTOEDIT=no"), *git,
                    // Paths are names, never patterns: "f[1].txt" must not
                    // also reach "f1.txt".
                    QStringLiteral("--literal-pathspecs"), QStringLiteral("-C"), checkout};
    all += arguments;
    const auto limit =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(limitSeconds));
    return gitRunOutput(Tools::run(QStringLiteral("/usr/bin/env"), {.arguments = all, .limit = limit}));
}

Result result(const std::optional<Tools::Output>& output)
{
    if (!output)
        return Result::failure(QStringLiteral("git took too long and was stopped."));
    if (output->status == 0)
        return Result::success();

    const QString& text = output->stderr.isEmpty() ? output->stdout : output->stderr;
    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        QString kept = trimmedLine(line);
        if (!kept.isEmpty() && !kept.startsWith(QStringLiteral("hint:")))
            lines.append(std::move(kept));
    }
    const QString message = lines.mid(std::max<qsizetype>(0, lines.size() - messageLines)).join(u' ');
    if (message.isEmpty())
        return Result::failure(QStringLiteral("git stopped with status %1.").arg(output->status));
    return Result::failure(message);
}

} // namespace GitCommand
