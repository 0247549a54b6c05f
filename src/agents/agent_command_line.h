#pragma once

#include "code/workspace/coding_agent.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command that starts a coding agent in a checkout's terminal: one text run
// by the user's login shell ("-l", "-i", "-c"), in which every value stands
// between single quotes, so prompts and paths reach the agent byte for byte
// whatever they hold. It is a value; whoever owns the terminal starts it.
namespace AgentCommandLine {

struct Request {
    // The conversation to take up again.
    std::optional<QString> resuming;
    // The first prompt.
    std::optional<QString> prompt;
    // The default branch, when the checkout stands on it: Claude Code then only
    // talks and plans.
    std::optional<QString> chatOnlyOn;
    // Claude Code runs its usual tools without asking (the repository's
    // commands were allowed).
    bool preapprove = false;
};

// The files and program that the text names.
struct Files {
    QString settings;
    QString mcpConfig;
    // This app's executable, the MCP server "tavrin" with "--mcp".
    QString executable;
    // Where Claude Code was found, which the login shell's search path may
    // not reach (~/.local/bin); by name when it was not found.
    std::optional<QString> program;
};

struct Command {
    QString shell;
    QStringList arguments;

    // The text after "-c".
    const QString& text() const { return arguments.constLast(); }
    friend bool operator==(const Command&, const Command&) = default;
};

// Claude Code's usual tools, allowed without asking when preapproved.
QStringList preapprovedTools();

// The four words that make Claude Code talk-only on the default branch
// `branch`: the tools it may not use and the prompt that says why.
QStringList systemPrompt(const QString& branch);

// The text the login shell runs for `agent`. Codex takes no talk-only mode
// and no preapproval, and reads neither file.
QString text(CodingAgent agent, const Request& request, const Files& files);

// The text that runs Claude Code headless at `program`, spoken to in
// stream-json with its permission prompts on the standard streams: every
// word quoted, after "exec".
QString headlessText(const QString& program, const Files& files, const std::optional<QString>& resuming,
                     const std::optional<QString>& chatOnlyOn);

// The login shell with "-l", "-i", "-c" and the text.
Command command(const QString& text);

// The branch the checkout stands on when it is the repository's default
// branch; nothing on another branch, detached, or outside a repository.
std::optional<QString> onDefaultBranch(const QString& checkout);

// Where the help for a missing program sends the user to install it.
QString installPage(CodingAgent agent);
// Where the agent's program is looked for, in one sentence for that help.
QString lookupHelp(CodingAgent agent);

// This executable's path.
QString executablePath();

// Writes "claude-mcp.json" into the agent files' folder: the MCP server
// "tavrin" is `executable` with "--mcp". Returns its path; a failure to write
// is ignored.
QString writeMCPConfig(const QString& executable);

// The command for `agent` in a checkout, after writing the files Claude Code
// is pointed at (the hook settings and the MCP configuration) and looking
// Claude Code up.
Command commandLine(CodingAgent agent, const Request& request);

} // namespace AgentCommandLine
