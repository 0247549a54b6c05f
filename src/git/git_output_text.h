#pragma once

#include "git/git_error.h"
#include "text/tools.h"

#include <expected>

#include <QString>

#include <optional>

// Reading back what git printed: the value of a run that ended well, and the
// short message made from the last lines of a failed one.

// What to do with git's "hint:" lines when a message is made from its output.
enum class GitHints { drop, keep };

// git's last three non-empty lines of `stderrText`, first to last, joined by
// one space; empty when none is left. Lines are taken as they are, so only
// lines that begin with "hint:" itself count as hints.
QString gitLastLines(const QString& stderrText, GitHints hints);

// Standard output trimmed of whitespace and line breaks, for a run that ended
// in time with status 0; nothing otherwise.
std::optional<QString> gitValue(const std::expected<Tools::Output, GitError>& output);
