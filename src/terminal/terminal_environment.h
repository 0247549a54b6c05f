#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The environment of every program started in a terminal: the app's own,
// without what would make a coding agent think it runs inside another agent
// or under another account, announcing a colour terminal.
namespace TerminalEnvironment {

// `variables` without those whose names begin with "CLAUDE" or "ANTHROPIC_"
// (case-sensitive, on the start of the name only).
QMap<QString, QString> removeAgentVariables(QMap<QString, QString> variables);
// The environment built from `inherited`, one NAME=value text per variable.
QStringList build(const QProcessEnvironment& inherited = QProcessEnvironment::systemEnvironment());

} // namespace TerminalEnvironment
