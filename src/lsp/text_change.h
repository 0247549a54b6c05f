#pragma once

#include "text/text_range.h"

#include <QString>

#include <optional>

// One replacement that turns an old text into a new one: the stretch of the
// old text (UTF-16 units) and what goes there.
struct TextChange {
    TextRange range;
    QString text;

    // The single replacement between the longest common prefix and suffix,
    // never splitting a surrogate pair, and with its line ends kept whole as
    // `keepingLineEnds` keeps them. Nothing when the texts are equal.
    static std::optional<TextChange> between(const QString& old, const QString& now);

    // `change` of `old`, widened by the carriage return or line feed beside
    // it where it would start or end between the two halves of a pair, in the
    // old text or in the new one. A language server counts the pair as one
    // line end, so a place between its halves has no position on the wire;
    // and servers built on older copies of the protocol's text library patch
    // their line table from the replaced range alone, so a pair formed at its
    // edge (Enter after a lone carriage return) would count as two line ends
    // there and every later line would be off by one.
    static TextChange keepingLineEnds(const QString& old, TextChange change);

    friend bool operator==(const TextChange&, const TextChange&) = default;
};
