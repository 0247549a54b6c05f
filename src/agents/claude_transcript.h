#pragma once

#include "agents/agent_event.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A saved Claude Code conversation read back as the events a live session
// would have shown: the user's prompts as `you` events, everything else
// through the same stream reading as live output. A line that is not JSON or
// has another shape loses only itself.
namespace ClaudeTranscript {

// The last `keep` events of the transcript `bytes`; tool texts relative to
// `root`.
QList<AgentEvent> events(QByteArrayView bytes, qsizetype keep, const QString& root);

// The text the user typed on a transcript line, without pasted-content tags
// and trimmed; nothing when none is left.
std::optional<QString> promptText(const QJsonObject& line);

} // namespace ClaudeTranscript
