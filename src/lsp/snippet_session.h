#pragma once

#include "lsp/snippet.h"
#include "text/text_range.h"

#include <QList>

#include <optional>

// The tab stops of a snippet just inserted into a document, kept in step with
// the user's typing so the editor can move from stop to stop. The editor owns
// it, applies the text and moves the selection; this only does the arithmetic.
struct SnippetSession {
    // In visiting order, in document coordinates.
    QList<Snippet::Stop> stops;
    // The position in `stops` of the stop being edited; always valid.
    qsizetype current = 0;
    // What the inserted snippet occupies; an edit outside it ends the session.
    TextRange span;

    friend bool operator==(const SnippetSession&, const SnippetSession&) = default;

    // A session over `stops` (as Snippet::parse gives them) for text of
    // `length` units inserted at `offset`; none when there is no stop to visit
    // but $0, in which case the caller places the caret itself.
    static std::optional<SnippetSession> start(QList<Snippet::Stop> stops, qsizetype offset, qsizetype length);

    // Follows an edit that replaced `replaced` units at `location` with
    // `inserted` new ones. False, leaving the session as it was, when the edit
    // does not lie within the span: the caller then ends the session.
    bool noteEdit(qsizetype location, qsizetype replaced, qsizetype inserted);
};
