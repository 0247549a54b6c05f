#pragma once

#include <QList>
#include <QString>

#include <optional>

// One finding of a syntax check or a language server. Lines and columns count
// from 1; columns are UTF-16 units within the line.
struct SyntaxIssue {
    enum class Severity { error, warning };

    int line = 1;
    std::optional<int> column;
    QString message;
    Severity severity = Severity::error;
    std::optional<int> endLine;
    std::optional<int> endColumn;

    bool operator==(const SyntaxIssue&) const = default;

    // The short count for a file header, such as "2 syntax errors, 1 warning";
    // a language server's findings are "errors" rather than "syntax errors".
    // Empty for an empty list.
    static QString summary(const QList<SyntaxIssue>& issues, bool fromServer);
};
