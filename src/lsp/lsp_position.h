#pragma once

#include "lsp/json.h"

#include <QList>
#include <QString>

#include <optional>

// Where a line starts in a text, for turning offsets into protocol positions
// and back: 0, then the offset after every line feed (only a line feed ends a
// line), and the text's length. All in UTF-16 units.
struct LSPLineTable {
    QList<qsizetype> starts{0};
    qsizetype length = 0;

    static LSPLineTable of(const QString& text);

    friend bool operator==(const LSPLineTable&, const LSPLineTable&) = default;
};

// A protocol position: a line and a UTF-16 character within it, from 0.
struct LSPPosition {
    qint64 line = 0;
    qint64 character = 0;

    // The position of an offset, clamped into the text.
    static LSPPosition at(qsizetype offset, const LSPLineTable& lines);
    // The offset of this position, clamped into the text: a line before the
    // first gives 0, one past the last the text's end, a character past its
    // line's end that end (before the line feed).
    qsizetype offset(const LSPLineTable& lines) const;

    JSON json() const;
    // An object with integral "line" and "character"; nothing otherwise.
    static std::optional<LSPPosition> from(const JSON* json);

    friend bool operator==(const LSPPosition&, const LSPPosition&) = default;
};
