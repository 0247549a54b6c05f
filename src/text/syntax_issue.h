#pragma once

#include <QList>
#include <QString>
#include <QStringView>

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

    // The longest message kept or shown, in UTF-16 units with its "…": a
    // language server may quote megabytes of the text in one.
    static constexpr qsizetype messageLimit = 2000;

    // `text` whole when it has `limit` units or fewer, else its start cut
    // short (a surrogate pair kept whole) with "…" after it, `limit` units in
    // all.
    static QString shortened(QStringView text, qsizetype limit);

    // Who found the issues of a file.
    enum class Source { syntaxCheck, languageServer };
    // The short count for a file header, such as "2 syntax errors, 1 warning";
    // a language server's findings are "errors" rather than "syntax errors".
    // `more` findings left out of the list are told after it ("+12 more").
    // Empty for an empty list.
    static QString summary(const QList<SyntaxIssue>& issues, Source source, qsizetype more);
};
