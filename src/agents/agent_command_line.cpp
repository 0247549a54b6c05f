/*
 * Builds the shell text that starts a coding agent and wraps it in a login shell call.
 * `commandLine` is the full path: it finds this executable, prepares the files and program Claude
 * Code needs, has `text` choose the agent's builder, and passes the result to `command`. Claude
 * Code gets its configuration through files, Codex through overrides on its command line.
 * `headlessText` is a separate way in, for a caller that already has the program and files. Values
 * stay raw until a builder quotes them, so callers must not quote them beforehand.
 */
#include "agents/agent_command_line.h"

#include "agents/hook_settings.h"
#include "code/workspace/agent_signal.h"
#include "code/workspace/text_file.h"
#include "git/git_repository.h"
#include "platform/home_shortened.h"
#include "platform/json_writer.h"
#include "terminal/shell_word.h"
#include "text/tools.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using ShellWord::escaped;
using ShellWord::quoted;

// A TOML basic string's inside, for Codex's "-c key=value" overrides.
QString tomlEscaped(const QString& value)
{
    QString text;
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            text += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

QString claudeText(const AgentCommandLine::Request& request, const AgentCommandLine::Files& files)
{
    // `exec` puts the agent in the shell's place, so no shell is left waiting behind it and
    // signals and the exit status are the agent's own.
    QString text = QStringLiteral("exec ") + (files.program ? quoted(*files.program) : QStringLiteral("claude"));
    // The prompt goes before the options because the tool options take lists, and a word after
    // such a list could be read as one more tool.
    if (request.prompt)
        text += u' ' + quoted(*request.prompt);
    if (request.preapprove)
        text += QStringLiteral(" --allowedTools ") + quoted(AgentCommandLine::preapprovedTools().join(u','));
    // With `preapprove` set as well, both tool lists are passed, and Claude Code lets a denied
    // tool win over an allowed one.
    if (request.chatOnlyOn) {
        for (const QString& word : AgentCommandLine::systemPrompt(*request.chatOnlyOn))
            text += u' ' + quoted(word);
    }
    // `escaped` gives just the inside of a single-quoted word, so the quotes are written out here.
    text += QStringLiteral(" --settings '") + escaped(files.settings) + QStringLiteral("' --mcp-config '") +
            escaped(files.mcpConfig) + u'\'';
    if (request.resuming)
        text += QStringLiteral(" --resume '") + escaped(*request.resuming) + u'\'';
    return text;
}

QString codexText(const AgentCommandLine::Request& request, const AgentCommandLine::Files& files)
{
    // Two layers of quoting, and their order matters: the value is escaped for TOML first and for
    // the shell second, because the shell strips its layer before Codex parses the rest. The
    // `notify` program is not passed through `escaped`, so it must hold no single quote. Those
    // quotes also keep the login shell from expanding `$TAVRIN_AGENT_STATE`; the `sh` that Codex
    // starts does that at the end of a turn and writes the word `readState` looks for.
    QString tail = QStringLiteral(" -c 'mcp_servers.tavrin.command=\"") + escaped(tomlEscaped(files.executable)) +
                   QStringLiteral("\"' -c 'mcp_servers.tavrin.args=[\"--mcp\"]'") +
                   QStringLiteral(" -c 'notify=[\"/bin/sh\",\"-c\",\"") +
                   tomlEscaped(QStringLiteral("printf finished > \"$TAVRIN_AGENT_STATE\" 2>/dev/null || true")) +
                   QStringLiteral("\"]'");
    // `resume` is a subcommand whose first argument is the conversation, so the id must precede
    // the prompt, and the overrides stand before both.
    if (request.resuming)
        tail += QStringLiteral(" resume '") + escaped(*request.resuming) + u'\'';
    if (request.prompt)
        tail += u' ' + quoted(*request.prompt);
    // Codex found on the login shell's search path, else in the usual
    // folders of installed programs; else the shell's "not found" status.
    QString text = QStringLiteral("if command -v codex >/dev/null 2>&1; then exec codex") + tail + QStringLiteral("; ");
    // Each arm repeats the whole tail, since only the arm that matches runs and `exec` ends the
    // script there. The order of the folders is the order of preference.
    for (const QString& folder : Tools::usualFolders()) {
        const QString path = escaped(folder + QStringLiteral("/codex"));
        text += QStringLiteral("elif [ -x '") + path + QStringLiteral("' ]; then exec '") + path + u'\'' + tail +
                QStringLiteral("; ");
    }
    return text + QStringLiteral("else exit 127; fi");
}

} // namespace

QStringList AgentCommandLine::preapprovedTools()
{
    return {QStringLiteral("Bash"),      QStringLiteral("Edit"),         QStringLiteral("Write"),
            QStringLiteral("MultiEdit"), QStringLiteral("NotebookEdit"), QStringLiteral("WebFetch"),
            QStringLiteral("WebSearch")};
}

QStringList AgentCommandLine::systemPrompt(const QString& branch)
{
    QStringList tools;
    // `pull` is not in the list because the prompt below permits a fast-forward pull; adding it
    // would block what the prompt allows.
    for (const char* verb :
         {"checkout", "switch", "commit", "reset", "rebase", "stash", "push", "restore", "cherry-pick"})
        tools << QStringLiteral("Bash(git ") + QLatin1StringView(verb) + QStringLiteral(" *)");
    tools << QStringLiteral("Edit") << QStringLiteral("Write") << QStringLiteral("MultiEdit")
          << QStringLiteral("NotebookEdit");
    // The prompt names the tools `create_task` and `hand_to_agent`, so renaming either one means
    // changing this text too. It holds backticks, apostrophes and line breaks and must be
    // shell-quoted by whoever puts it in a command.
    const QString prompt =
        QStringLiteral("This checkout is on `") + branch +
        QStringLiteral("`, the repository's default branch, and agents don't work on it. Here you talk with the "
                       "person: read the code, answer questions, and plan. You can't change files, switch branches "
                       "or commit, and shouldn't try another way. When the person wants the work done, file it as a "
                       "task on the repository's Tavrin project with create_task (column \"doing\"), then start it "
                       "with hand_to_agent: Tavrin gives it a branch and worktree of its own, and an agent does it "
                       "there. If the repository has no Tavrin project, say so and suggest handing it over from the "
                       "Claude panel in Tavrin's Code tab.") +
        QStringLiteral("\n\nOne exception: shipping what's already on `") + branch +
        QStringLiteral("` is done here, not handed to an agent. When the person asks for a release or deploy, you "
                       "may bring the checkout up to date from the remote with a fast-forward only (`git pull "
                       "--ff-only`), run the repository's own release or deploy script, and write release notes to a "
                       "folder git ignores, such as build/. Still no edits to tracked files, no commits and no branch "
                       "moves. A release script that tags and pushes by itself is fine: it decides what gets "
                       "published.");
    // Two options, each followed by its value; callers append the words in this order.
    return {QStringLiteral("--disallowedTools"), tools.join(u','), QStringLiteral("--append-system-prompt"), prompt};
}

QString AgentCommandLine::text(CodingAgent agent, const Request& request, const Files& files)
{
    switch (agent) {
    case CodingAgent::claude:
        return claudeText(request, files);
    case CodingAgent::codex:
        return codexText(request, files);
    }
    return {};
}

QString AgentCommandLine::headlessText(const QString& program, const Files& files,
                                       const std::optional<QString>& resuming, const std::optional<QString>& chatOnlyOn)
{
    // There is no prompt among the words: messages arrive on standard input as stream-json. `-p`
    // combined with stream-json output requires `--verbose`, so dropping that flag would make
    // Claude Code refuse to start.
    QStringList words = {program,
                         QStringLiteral("-p"),
                         QStringLiteral("--input-format"),
                         QStringLiteral("stream-json"),
                         QStringLiteral("--output-format"),
                         QStringLiteral("stream-json"),
                         QStringLiteral("--verbose"),
                         QStringLiteral("--permission-prompt-tool"),
                         QStringLiteral("stdio"),
                         QStringLiteral("--settings"),
                         files.settings,
                         QStringLiteral("--mcp-config"),
                         files.mcpConfig};
    if (resuming)
        words << QStringLiteral("--resume") << *resuming;
    if (chatOnlyOn)
        words << systemPrompt(*chatOnlyOn);
    QString text = QStringLiteral("exec");
    for (const QString& word : words)
        text += u' ' + quoted(word);
    return text;
}

AgentCommandLine::Command AgentCommandLine::command(const QString& text)
{
    // `-l` and `-i` make the shell read the user's profile and interactive settings, so the search
    // path matches a terminal's. The text must stay last, because `Command::text()` returns the
    // last argument.
    return {Tools::loginShell(), {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), text}};
}

std::optional<QString> AgentCommandLine::onDefaultBranch(const QString& checkout)
{
    const auto repository = GitRepository::open(checkout);
    if (!repository)
        return std::nullopt;
    const std::optional<QString> current = (*repository)->currentBranch();
    // A failed lookup of the default branch counts as having none, so the checkout is then treated
    // as an ordinary one.
    if (current && current == (*repository)->defaultBranch().value_or(std::nullopt))
        return current;
    return std::nullopt;
}

QString AgentCommandLine::installPage(CodingAgent agent)
{
    switch (agent) {
    case CodingAgent::claude:
        return QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/setup");
    case CodingAgent::codex:
        return QStringLiteral("https://github.com/openai/codex");
    }
    return {};
}

QString AgentCommandLine::lookupHelp(CodingAgent agent)
{
    switch (agent) {
    case CodingAgent::claude:
        return QStringLiteral("Tavrin starts claude through your login shell, the same way a terminal would.");
    case CodingAgent::codex: {
        // The folders the shell text of codexText tries, in its order.
        QStringList folders;
        for (const QString& folder : Tools::usualFolders())
            folders << homeShortened(folder);
        // `takeLast` needs at least one folder. Three folders a, b and c read as "a, b and c".
        const QString last = folders.takeLast();
        return QStringLiteral("Tavrin looks for codex on your login shell's PATH, then in ") +
               folders.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last + u'.';
    }
    }
    return {};
}

QString AgentCommandLine::executablePath()
{
    // Qt knows the application's path only while an application object exists; without one, the
    // Linux link to the running program is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString AgentCommandLine::writeMCPConfig(const QString& executable)
{
    // The name is fixed, so all checkouts share one file, and each call replaces its content. The
    // path comes back even when writing fails, in which case it may lead to an earlier copy or to
    // no file.
    const QString path = AgentSignal::filesFolder() + QStringLiteral("/claude-mcp.json");
    const QJsonObject config{{QStringLiteral("mcpServers"),
                              QJsonObject{{QStringLiteral("tavrin"),
                                           QJsonObject{{QStringLiteral("args"), QJsonArray{QStringLiteral("--mcp")}},
                                                       {QStringLiteral("command"), executable}}}}}};
    const auto bytes =
        JsonWriter::write(config, {.layout = JsonWriter::Layout::Pretty, .slashes = JsonWriter::Slashes::Plain});
    if (bytes)
        (void)TextFile::write(QFile::encodeName(path), *bytes);
    return path;
}

AgentCommandLine::Command AgentCommandLine::commandLine(CodingAgent agent, const Request& request)
{
    const QString executable = executablePath();
    switch (agent) {
    case CodingAgent::claude:
        // The braces evaluate their values from left to right, so both files are written before
        // the text that names them is built. When `locate` finds nothing, `program` is empty and
        // `claudeText` falls back to the bare name.
        return command(text(agent, request,
                            {.settings = AgentSignal::writeHookSettings(),
                             .mcpConfig = writeMCPConfig(executable),
                             .executable = executable,
                             .program = Tools::locate(QStringLiteral("claude"), QDateTime::currentDateTimeUtc())}));
    case CodingAgent::codex:
        // Codex needs no files written: `codexText` uses the executable alone and puts the rest on
        // the command line.
        return command(text(agent, request, {.executable = executable}));
    }
    return {};
}
