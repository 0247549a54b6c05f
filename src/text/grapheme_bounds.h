#pragma once

#include "text/text_range.h"

#include <QStringView>

#include <memory>

// Where the characters a reader sees (grapheme clusters) begin and end in a
// text, so that whatever the app selects or edits from a column, an offset or
// a server's range never splits one: not a surrogate pair, not a letter from
// its combining marks, not an emoji sequence. A line feed always stands on its
// own, so a cluster never reaches across a line's end.
//
// Keeps a view of the text, which must outlive it and not change meanwhile.
// Making one is cheap; the break rules are loaded only when a position sits
// beside a character that may join its neighbour.
class GraphemeBounds {
public:
    explicit GraphemeBounds(QStringView text);
    ~GraphemeBounds();
    GraphemeBounds(const GraphemeBounds&) = delete;
    GraphemeBounds& operator=(const GraphemeBounds&) = delete;

    // Whether a cluster ends at `at`; the text's ends and what lies beyond
    // them count as ends.
    bool isBoundary(qsizetype at) const;
    // The start of the cluster `at` falls inside; `at` itself on a boundary.
    qsizetype start(qsizetype at) const;
    // The end of the cluster `at` falls inside; `at` itself on a boundary.
    qsizetype end(qsizetype at) const;
    // `range` grown to whole clusters at both ends; an empty range stays
    // empty, at the start of the cluster it fell in.
    TextRange widened(TextRange range) const;

private:
    struct Breaker;

    Breaker& breaker() const;

    QStringView m_text;
    mutable std::unique_ptr<Breaker> m_breaker;
};
