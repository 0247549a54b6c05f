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
    // never splitting a surrogate pair or a carriage return and line feed of
    // the old text: a language server counts the pair as one line end, so a
    // place between its halves has no position on the wire. Nothing when the
    // texts are equal.
    static std::optional<TextChange> between(const QString& old, const QString& now);

    friend bool operator==(const TextChange&, const TextChange&) = default;
};
