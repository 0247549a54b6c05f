#pragma once

#include <QString>

// The current user's login shell from the user database (the entry of the
// real user id); /bin/bash, then /bin/sh, when the entry names no executable.
namespace LoginShell {

QString path();
// The shell of `entryShell` as the user database gave it (empty when none).
QString chosen(const QString& entryShell);

} // namespace LoginShell
