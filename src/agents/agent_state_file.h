#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

// The state file of a checkout's agent: its hooks write "finished" when a turn
// ends and "asking" when it waits for a permission or an answer. Only the
// agent writes it; the app reads it, and deletes it when it starts an agent.
namespace AgentSignal {

// Stored by its raw text, "finished" or "asking".
enum class Kind { finished, asking };

QString rawValue(Kind kind);

// The checkout's active file with "state" in place of "txt".
QString stateFilePath(const QString& checkout);

// The signal in the file and the file's modification time. The time tells a
// new signal from an old one, since the same word may be written again.
// Nothing for a missing file, one without a time, one not in UTF-8, or a text
// other than the two words (surrounding white space aside), such as a write
// caught half done.
std::optional<std::pair<Kind, QDateTime>> readState(const QString& path);

// Removes the active files ("*.txt") left from an earlier run; the state
// files stay for the agent start to remove. Failures are ignored.
void clearActiveFiles();

} // namespace AgentSignal
