#pragma once

#include "text/repository_trust.h"
#include "text/syntax_check_result.h"

#include <QString>
#include <QStringView>

#include <optional>

// The syntax check of TypeScript and JavaScript files: the TypeScript
// compiler's parser, run under node's permission model with read access to
// nothing but the compiler's own package. It blocks while node runs, so call
// it off the interface thread.
namespace TypeScriptCheck {

// Checks `text`, the file at `path` relative to `root`. The compiler is the
// repository's own "node_modules/typescript", the nearest one between the
// file's folder and `root`, but only when `trust` allows running the
// repository's code; otherwise, or when the repository has none,
// `toolsCompiler` (a "lib/typescript.js" of a package this app installed
// itself). Without either, JavaScript is parsed by node itself and
// TypeScript gets a note instead of a verdict.
SyntaxCheckResult check(const QString& text, const QString& path, const QString& root, RepositoryTrust trust,
                        const std::optional<QString>& toolsCompiler);

// The compiler that the set-up script installs into "tools/node_modules" of
// the source tree this app was built from, when it is there.
std::optional<QString> toolsCompiler();

// The option that turns on node's permission model, read from what
// "node --version" printed: nothing for a node older than 20 or an
// unreadable version.
std::optional<QString> permissionFlag(QStringView versionOutput);

} // namespace TypeScriptCheck
