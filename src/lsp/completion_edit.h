#pragma once

#include "lsp/completion_item.h"
#include "lsp/snippet.h"
#include "lsp/text_change.h"

#include <QList>
#include <QStringView>

// The text change that accepting a completion makes: what it replaces, what
// goes there, the tab stops inside it and the extra edits that go along, to be
// applied together as one undo step.
struct CompletionEdit {
    // The document range the accepted item replaces.
    TextRange range;
    // Plain text, snippet syntax already expanded.
    QString text;
    // Counted from the start of `text`; empty unless the item is a snippet.
    QList<Snippet::Stop> stops;
    // The item's additional edits that keep clear of `range`, in its order.
    QList<TextChange> extraEdits;

    // A change made to the document after the list was asked for: `inserted`
    // units replaced `range`.
    struct Later {
        TextRange range;
        qsizetype inserted = 0;

        friend bool operator==(const Later&, const Later&) = default;
    };
    // The document as it was when the list was asked for, and the changes
    // made to it since, in their order. A server's ranges belong to that
    // document, so they are carried through the changes: typing inside or at
    // the end of a range grows it.
    struct Asked {
        QString text;
        QList<Later> since;
    };

    // The edit of `item` (after CallTemplate::applied where that applies),
    // asked for in `asked`, in `text`, whose completed word begins at `start`
    // and whose caret is at `caret`, with start <= caret <= the text's length.
    // A server's range never reaches out of the caret's line (one that starts
    // on an earlier line gives way to the word's range) nor splits a
    // character, and an extra edit that touches the replaced word is dropped,
    // so a careless server cannot eat the document.
    static CompletionEdit of(const CompletionItem& item, const Asked& asked, const QString& text, qsizetype start,
                             qsizetype caret);

    // The main change and the extra edits as one replacement of `document`,
    // so that they undo as one step.
    struct Combined {
        TextChange change;
        // Where `text` begins in the changed document.
        qsizetype insertedAt = 0;
    };
    // Changes at one location go in the order that applying them one by one
    // from the end of the text, the main change first, would leave: the extra
    // edits there before the main text. An extra edit that overlaps one before
    // it, or holds an empty main range, is skipped.
    Combined combined(const QString& document) const;

    friend bool operator==(const CompletionEdit&, const CompletionEdit&) = default;
};
