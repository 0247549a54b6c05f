#pragma once

#include "lsp/json.h"
#include "text/text_range.h"

#include <QList>
#include <QString>

#include <optional>

// Where a line starts in a text, for turning offsets into protocol positions
// and back: 0, then the offset after every line end, and the text's length,
// all in UTF-16 units. Line ends are counted the way the protocol counts them:
// a line feed, a carriage return with a line feed, and a carriage return
// alone, so a file with old Mac line ends means the same lines to the server
// and to us. The text is kept (shared, not copied) to find line ends and
// surrogate pairs.
struct LSPLineTable {
    QList<qsizetype> starts{0};
    qsizetype length = 0;
    QString text;

    static LSPLineTable of(const QString& text);

    // Replaces `range` of the text with `with` and brings the line starts up
    // to date, looking again only at the lines the change can touch: the
    // result equals `of` the new text. The text is changed in place, so a
    // table that alone holds its text copies nothing.
    void replace(TextRange range, const QString& with);

    // Where the text of a line ends, before its line end.
    qsizetype lineEnd(qsizetype line) const;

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
    // line's end that end (before the line end). A character that falls
    // between the two halves of a surrogate pair gives the pair's start.
    qsizetype offset(const LSPLineTable& lines) const;

    JSON json() const;
    // An object with integral "line" and "character"; nothing otherwise.
    static std::optional<LSPPosition> from(const JSON* json);

    friend bool operator==(const LSPPosition&, const LSPPosition&) = default;
};
