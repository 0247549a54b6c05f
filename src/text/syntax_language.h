#pragma once

#include "text/hyphens.h"

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The colouring rules of one source language: how its comments, strings and
// words look. It holds no colours; a token's kind gets its colour from the
// theme. The tables themselves are constants (see SyntaxLanguages); a value of
// this type is a cheap copy of one of them.
struct SyntaxLanguage {
    // Where markup tags may stand.
    enum class Markup {
        // Inside script code, only where an expression can begin.
        jsx,
        // Every "<" followed by an ASCII letter or "_", or by "/" and one.
        html,
    };

    struct BlockComment {
        QString open;
        QString close;

        bool operator==(const BlockComment&) const = default;
    };

    // Markers of a comment that runs to the end of the line, tried in order.
    QStringList lineComments;
    std::optional<BlockComment> blockComment;
    // Characters that open and close a string literal.
    QSet<QChar> quotes;
    // Three equal quote characters open a string that runs, across lines, to
    // the next three.
    bool tripleQuotes = false;
    // A string opened by a backtick may run across lines.
    bool multilineBackticks = false;
    // Compared exactly; case matters.
    QSet<QString> keywords;
    // A word may begin with "@" (attributes, decorators, at-rules) and is then
    // a keyword.
    bool atWords = false;
    // A word that begins with a capital letter and holds a small one is a type.
    bool capitalisedTypes = false;
    // A line ending in ":" opens an indented block; only the editor reads it.
    bool indentsAfterColon = false;
    // A word or string followed by ":" is a key.
    bool keysBeforeColon = false;
    // A "-" between two word characters belongs to the word.
    Hyphens hyphens = Hyphens::split;
    std::optional<Markup> markup;
    // The text is Markdown and is tokenized by lines instead of by these rules.
    bool isMarkdown = false;

    bool operator==(const SyntaxLanguage&) const = default;

    // The table for a file path, chosen by its lower-cased file name and then
    // by its lower-cased extension; none when no table fits. Reads nothing but
    // the path.
    static std::optional<SyntaxLanguage> forPath(QStringView path);
};

inline size_t qHash(SyntaxLanguage::Markup markup, size_t seed = 0) noexcept
{
    return qHash(int(markup), seed);
}
