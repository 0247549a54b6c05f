#pragma once

#include <QString>

#include <expected>

// Registration of the bench as an MCP server with the Claude desktop app, in
// that app's settings file. Everything else in the file is kept as found.
namespace ClaudeDesktop {

class State {
public:
    enum class Kind {
        pointsElsewhere, // the entry starts another executable or with other arguments
        notInstalled,
        notAdded,
        added,
        unreadable, // the settings file is not a JSON object
    };

    static State pointsElsewhere(const QString& command) { return State(Kind::pointsElsewhere, command); }
    static State of(Kind kind) { return State(kind, QString()); }

    Kind kind() const { return m_kind; }
    // The command of the entry that points elsewhere; empty for the other kinds.
    const QString& command() const { return m_command; }

    friend bool operator==(const State&, const State&) = default;

private:
    State(Kind kind, QString command) : m_kind(kind), m_command(std::move(command)) {}

    Kind m_kind;
    QString m_command;
};

struct Problem {
    QString errorDescription;
};

// "Claude/claude_desktop_config.json" in the user's configuration folder.
QString configPath();

enum class Install { absent, present };
// Whether the desktop app is on this computer: its settings folder exists, or a
// desktop entry carries its application id.
Install locate();

State state(const QString& command, const QString& config, Install install);

// Adds or repairs the bench's entry under "mcpServers", keeping every other
// server and key. A file that is not a JSON object is left alone.
std::expected<void, Problem> add(const QString& command, const QString& config);

} // namespace ClaudeDesktop
