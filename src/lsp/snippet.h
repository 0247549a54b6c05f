#pragma once

#include "text/text_range.h"

#include <QList>
#include <QString>
#include <QStringView>

// Completion texts in the protocol's snippet syntax ("${1:name}", "$0",
// "${2|a,b|}", "$TM_FILENAME") turned into the plain text to insert and the
// places of its tab stops. Positions are UTF-16 code units, as the editor's
// text view counts them.
namespace Snippet {

struct Stop {
    // $1 has 1; $0, where the caret ends up, has 0.
    int index = 0;
    // Relative to the start of the expanded text as parse() gives it; in
    // document coordinates once a SnippetSession holds the stop.
    TextRange range;

    friend bool operator==(const Stop&, const Stop&) = default;
};

struct Expansion {
    QString text;
    // In visiting order: by number with $0 last, one stop per number (the one
    // that begins earliest; repeats stay as plain text).
    QList<Stop> stops;

    friend bool operator==(const Expansion&, const Expansion&) = default;
};

// Never fails: an unrecognised "$" is kept as text, and what cannot be read
// after a stop number or a variable name is skipped up to the next "}".
// Variables are not resolved: each expands to its default text or to nothing.
Expansion parse(QStringView snippet);

} // namespace Snippet
