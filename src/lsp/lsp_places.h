#pragma once

#include "lsp/lsp_range.h"
#include "text/text_range.h"

#include <QList>
#include <QString>

// Where a server's positions lie in the editor's lines. A server counts lines
// as the protocol does, a carriage return alone ending one too, and may name a
// column between the halves of a surrogate pair; the editor ends lines only at
// line feeds and never splits a pair. Every position a server sends about a
// file is read through here, against the text the server has of that file, so
// that both mean the same place.
class LSPPlaces {
public:
    // A place in the editor's lines: the line from 1, the column from 0, in
    // UTF-16 units.
    struct Place {
        int line = 1;
        qsizetype column = 0;

        friend bool operator==(const Place&, const Place&) = default;
    };

    // Where a range starts, and the columns it covers on that line.
    struct Stretch {
        int line = 1;
        TextRange columns;

        friend bool operator==(const Stretch&, const Stretch&) = default;
    };

    explicit LSPPlaces(const QString& text);

    // Clamped into the text as LSPPosition::offset clamps; a column inside a
    // surrogate pair is the pair's start.
    Place place(const LSPPosition& position) const;
    // A range that ends on a later line covers `spanning` columns.
    Stretch stretch(const LSPRange& range, qsizetype spanning) const;

private:
    LSPLineTable m_protocol;
    // 0 and the offset after every line feed: the editor's lines.
    QList<qsizetype> m_feeds;
};
