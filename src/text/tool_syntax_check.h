#pragma once

#include "text/syntax_check_result.h"

#include <QString>

// Syntax checks that hand a file's text to its language's own command-line
// tool in a mode that only parses, and read the tool's complaints as issues.
// Each looks its tool up first and runs it for at most eight seconds; they
// block meanwhile, so call them off the interface thread.
namespace ToolSyntaxCheck {

// swiftc on a scratch copy named `fileName` (the lower-cased file name).
SyntaxCheckResult swift(const QString& text, const QString& fileName);
SyntaxCheckResult python(const QString& text);
SyntaxCheckResult ruby(const QString& text);
SyntaxCheckResult php(const QString& text);
SyntaxCheckResult bash(const QString& text);
// zsh on a scratch copy named `fileName` (the lower-cased file name).
SyntaxCheckResult zsh(const QString& text, const QString& fileName);
SyntaxCheckResult go(const QString& text);
// Ruby's YAML parser.
SyntaxCheckResult yaml(const QString& text);
// clang for C, C++, Objective-C and their headers; `extension` (lower-cased)
// picks the language, and the file's folder and `root` are searched for
// includes.
SyntaxCheckResult cFamily(const QString& text, const QString& path, const QString& root, const QString& extension);
// xmllint, for XML and the formats built on it.
SyntaxCheckResult xml(const QString& text);

} // namespace ToolSyntaxCheck
