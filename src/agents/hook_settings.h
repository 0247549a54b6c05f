#pragma once

#include "agents/agent_state_file.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The hook settings that every Claude Code agent is started with
// ("claude-settings.json" in the agent files' folder): on each prompt the
// checkout's active file is printed into it, before each shell command the
// branch guard decides, and the state file is told when a turn ends or the
// agent asks. The hooks name the files through TAVRIN_ACTIVE_FILE and
// TAVRIN_AGENT_STATE, so one file serves every checkout.
namespace AgentSignal {

// The hook entry that writes `kind` into the state file.
QJsonObject hookCommand(Kind kind);

// The settings document for the guard at `guardPath`, merged into what the
// file held before (`existing`): the user's own keys, events and hooks stay,
// and the app's own entries are replaced by the current ones. Anything other
// than a JSON object counts as an empty file.
QByteArray hookSettings(const QString& guardPath, const QByteArray& existing);

// Writes the branch guard and the settings file, replacing the app's entries
// of an older or damaged copy, and returns the file's path. A failure to write
// is ignored: the agent then starts with what is there.
QString writeHookSettings();

} // namespace AgentSignal
