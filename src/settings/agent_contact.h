#pragma once

#include "agentapi/agent_endpoint.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the AI access page says of agents reaching the bench, worked out from
// values alone.
namespace AgentContact {

// How long ago, in whole minutes, hours or days ("1 minute ago"), with
// "just now" under 90 seconds and for a time ahead of `now`.
QString relativeText(const QDateTime& since, const QDateTime& now);

// The last-contact line: not listening yet, waiting for a first call, or
// when the last call came.
QString line(const std::optional<AgentEndpoint>& endpoint, const std::optional<QDateTime>& lastContact,
             const QDateTime& now);

// The command that registers the bench with Claude Code, and the entry for
// Claude Desktop's settings file, for an executable at `path`. A path with
// blanks or quotes stays one word of the command and valid JSON in the entry.
QString claudeCodeCommand(const QString& path);
QString desktopSnippet(const QString& path);

} // namespace AgentContact
