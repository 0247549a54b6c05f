#pragma once

#include <QString>

#include <optional>

// The part of Tools::locate that reads the login shell's answer, apart so it
// can be tested on its own.
namespace Tools {

// The last line of a shell's output that, trimmed of spaces and tabs, is an
// absolute path to an executable file. Whatever the user's start-up files,
// aliases and functions print around it is passed over.
std::optional<QString> lastExecutablePath(const QString& output);

// Whether `path` names a regular file this user may run.
bool isExecutableFile(const QString& path);

} // namespace Tools
