/*
 * Builds the full command line and environment for a git run, hands both to Tools::run and
 * translates its failures into GitError. A git that ended with a non-zero status still counts as a
 * completed run; `result` is the step that turns such a status into a failure with a short
 * message. Callers that need the output use `run` alone, those that only need success or a text
 * pass its outcome on to `result`.
 */
#include "git/git_command.h"

#include <QDateTime>
#include <QProcessEnvironment>

namespace GitCommand {

namespace {

// How many of git's last lines make the message.
constexpr qsizetype messageLines = 3;

// Strips spaces and tabs at both ends; a line of nothing else becomes empty, which `result` then
// drops.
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

// Settings git takes from its environment that would aim it at another
// repository, work tree or index than the folder it is given, or copy what it
// does (credentials included) to a trace file.
bool isInheritedRepositorySetting(const QString& name)
{
    return name == u"GIT_DIR" || name == u"GIT_WORK_TREE" || name == u"GIT_INDEX_FILE" || name.startsWith(u"GIT_TRACE");
}

Tools::Environment environment(const Options& options)
{
    Tools::Environment result;
    // An environment from the caller replaces the inherited one entirely and is not merged with
    // it.
    if (options.environment) {
        result = *options.environment;
    } else {
        const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
        for (const QString& name : inherited.keys())
            result.insert(name, inherited.value(name));
    }
    // Runs for both sources, so a caller's own environment can't bring GIT_DIR or a trace file
    // back in. The settings below are inserted last and override whatever value was there.
    result.removeIf([](const auto& entry) { return isInheritedRepositorySetting(entry.key()); });
    // No credential prompt on a terminal, no editor for messages.
    result.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // The program "true" succeeds without touching the file, so git goes on with the message it
    // prepared.
    result.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    result.insert(QStringLiteral("GIT_MERGE_AUTOEDIT"), QStringLiteral("no"));
    return result;
}

// "git fetch" for a time-out's message: the first argument that is no option.
QString commandName(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (!argument.startsWith(u'-'))
            return QStringLiteral("git ") + argument;
    }
    return QStringLiteral("git");
}

} // namespace

std::optional<QString> locate()
{
    return Tools::locate(QStringLiteral("git"), QDateTime::currentDateTimeUtc());
}

QString missingMessage(const QString& ending)
{
    return Tools::missingToolMessage(QStringLiteral("git"), ending);
}

std::expected<Tools::Output, GitError> run(const Options& options)
{
    QString program = options.program;
    if (program.isEmpty()) {
        const auto found = locate();
        if (!found)
            return std::unexpected(GitError::gitMissing());
        program = *found;
    }

    // These must stand before the subcommand, where git reads its general options. Settings given
    // with -c outrank the repository's config files, and /dev/null holds no hooks to find.
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("core.hooksPath=/dev/null"), QStringLiteral("-c"),
                          QStringLiteral("core.fsmonitor=false"),
                          // Paths are names, never patterns: "f[1].txt" must
                          // not also reach "f1.txt".
                          QStringLiteral("--literal-pathspecs")};
    if (!options.folder.isEmpty())
        arguments << QStringLiteral("-C") << options.folder;
    arguments += options.arguments;

    auto ran = Tools::run(program, {.arguments = arguments,
                                    .input = options.input,
                                    .environment = environment(options),
                                    .limit = options.limit,
                                    .stop = options.stop,
                                    .decoding = options.decoding});
    // Returned whatever the exit status is; callers have to look at `status` themselves.
    if (ran)
        return *std::move(ran);
    // The name comes from the caller's arguments, not from the full list above, in which the first
    // word without a dash would be "core.hooksPath=/dev/null".
    if (ran.error().kind() == Tools::RunError::Kind::timedOut)
        return std::unexpected(GitError::timedOut(commandName(options.arguments)));
    if (ran.error().kind() == Tools::RunError::Kind::stopped)
        return std::unexpected(GitError::stopped(commandName(options.arguments)));
    return std::unexpected(GitError::runFailed(ran.error().message()));
}

Result result(const std::expected<Tools::Output, GitError>& output)
{
    if (!output)
        return Result::failure(output.error().message());
    if (output->status == 0)
        return Result::success();

    // Some refusals, such as a commit with nothing to commit, are explained on standard output
    // only, so that is used when the error output is empty.
    const QString& text = output->stderr.isEmpty() ? output->stdout : output->stderr;
    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        QString kept = trimmedLine(line);
        if (!kept.isEmpty() && !kept.startsWith(QStringLiteral("hint:")))
            lines.append(std::move(kept));
    }
    // Hints and blank lines are gone before the count. Of five lines, mid(2) keeps the last three;
    // with two, 2 - 3 would be negative, and the maximum starts at 0 to keep both.
    const QString message = lines.mid(std::max<qsizetype>(0, lines.size() - messageLines)).join(u' ');
    if (message.isEmpty())
        return Result::failure(QStringLiteral("git stopped with status %1.").arg(output->status));
    return Result::failure(message);
}

} // namespace GitCommand
