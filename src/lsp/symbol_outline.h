#pragma once

#include "text/syntax_kind.h"
#include "text/syntax_language.h"
#include "text/text_range.h"

#include <QList>
#include <QSet>
#include <QString>

// The declarations of the open file, as the editor's outline lists them: a
// declaration keyword followed by a name, or a heading line in markdown, read
// off the syntax tokens. Any text the editor holds, saved or not; it never
// fails.
namespace SymbolOutline {

struct Symbol {
    QString name;
    SyntaxKind kind = SyntaxKind::property;
    // Counted from 1.
    int line = 1;
    // Within the line: the column of the name's start from 0, and its length.
    TextRange range;

    // "line:column", what list rows are keyed by.
    QString id() const;

    friend bool operator==(const Symbol&, const Symbol&) = default;
};

// A language server's declarations of one file, as many as a list shows:
// the first `limit` in text order, and how many more there were. A large
// stylesheet has a rule for every few lines, hundreds of thousands in all.
struct Listed {
    static constexpr qsizetype limit = 5000;

    QList<Symbol> kept;
    qsizetype more = 0;

    // The first `limit` of `symbols`, which are in text order.
    static Listed of(QList<Symbol> symbols);

    friend bool operator==(const Listed&, const Listed&) = default;
};

// The words after which a name is a type; "func", "function", "def", "fn" and
// "fun" make it a function.
const QSet<QString>& typeKeywords();
const QSet<QString>& declarationKeywords();

// The 0-based line of an offset in a table of line starts (0, then the offset
// after every line feed).
qsizetype lineIndex(qsizetype offset, const QList<qsizetype>& starts);

} // namespace SymbolOutline

// The symbols of `text` in `language`, in text order: function and type names
// after their keywords (separated by spaces or tabs, never a line break), or
// the headings of a markdown text with their leading "#"s and blanks removed.
QList<SymbolOutline::Symbol> buildSymbolOutline(const QString& text, const SyntaxLanguage& language);
