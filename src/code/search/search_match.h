#pragma once

#include "text/text_range.h"

#include <QString>

// One match of a search: where it is in its file and the excerpt of its line
// that a result list shows.
struct SearchMatch {
    // Counted from 1.
    int line = 1;
    // Within the line, in UTF-16 code units.
    TextRange range;
    QString preview;
    // Within `preview`.
    TextRange previewRange;

    friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};
