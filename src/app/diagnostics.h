#pragma once

#include "platform/log_ring.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the user can pass on when something goes wrong: the versions the bench
// ran on and what it logged in this run, with nothing from their projects
// beyond what the log already says.
namespace Diagnostics {

inline constexpr qsizetype lineLimit = 2000;

// The app's own log lines of the last `seconds` before `now`, the newest 2000,
// oldest first; "Nothing logged in this run yet." when there is none.
QStringList recentLog(double seconds, const QDateTime& now = QDateTime::currentDateTimeUtc());
QStringList recentLog(const QList<LogRing::Line>& lines, double seconds, const QDateTime& now);

// "14:03:07 [store] ERROR The store refused saving: ...": local time, category,
// level word, message.
QString logLine(const LogRing::Line& line);

// "Tavrin 0.1.0 on Debian GNU/Linux 12 (bookworm), linux 6.1.0-18-amd64 ·
// ThinkPad X1 Carbon"; the model part only when the machine names one.
QString versionLine();

// The machine's model from the firmware tables, or none.
std::optional<QString> machineModel();

// The version line, when it was copied, an empty line and the log lines.
QString report(double seconds);

} // namespace Diagnostics
