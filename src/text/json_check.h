#pragma once

#include "text/syntax_issue.h"

#include <QList>
#include <QString>

// The in-process syntax check of JSON text (RFC 8259, top-level scalars
// included). Pure functions, safe on any thread.
namespace JsonCheck {

// The first syntax error of `text` as one issue at its line and column in
// `text` itself, or nothing when the text parses or holds only white space.
// With `Comments::allowed`, comments and trailing commas are blanked out
// first, as editors write them in tsconfig.json and jsonc files.
enum class Comments { refused, allowed };
QList<SyntaxIssue> check(const QString& text, Comments comments);

// `text` with its comments and trailing commas replaced by blanks, one blank
// per user-perceived character, so every other character keeps its place.
// Line ends ("\n" or "\r\n") inside a block comment are kept, so lines keep
// their numbers. Text inside strings is left alone.
QString blankComments(const QString& text);

} // namespace JsonCheck
