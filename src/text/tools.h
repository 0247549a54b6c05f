#pragma once

#include "platform/process_runner.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Finding a command-line tool the way the user's login shell would; running
// one is `Tools::run`.
//
// A lookup may run the login shell, so it belongs on background threads, never
// on the interface thread. Any number of calls may proceed at once on
// different threads.
namespace Tools {

// The absolute path of the executable that the command name `name` ("git",
// "node") stands for: as the user's login shell resolves it, else from the
// usual folders. Answers are remembered for the life of the process; a miss is
// remembered for a minute from `now`, the time of the call. Names other than
// plain command names (letters, digits, ".", "_", "+", "-", not starting with
// "." or "-") are refused without running anything.
std::optional<QString> locate(const QString& name, const QDateTime& now);

// The shell recorded for this user when it is an executable file; otherwise
// bash, otherwise sh.
QString loginShell();
// The last path component of the user's login shell ("bash", "zsh", "fish").
QString loginShellName();

// The folders searched after the login shell, in order, with "~" expanded to
// the user's home folder.
QStringList usualFolders();

// The one sentence every caller shows when `locate` gives nothing: "<tool>
// wasn't found on your <shell> PATH or in the usual folders" followed by the
// caller's own `ending` (".", ", so this file isn't checked.").
QString missingToolMessage(const QString& tool, const QString& ending);

// The last line of a shell's output that, trimmed of spaces and tabs, is an
// absolute path to an executable file. Whatever the user's start-up files,
// aliases and functions print around it is passed over.
std::optional<QString> lastExecutablePath(const QString& output);

// Whether `path` names a regular file this user may run.
bool isExecutableFile(const QString& path);

} // namespace Tools
