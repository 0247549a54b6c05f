#pragma once

#include <QString>

// What the search across a checkout's files looks for.
struct SearchOptions {
    // The text or pattern, as typed (never trimmed).
    QString query;
    // Off: letters match whatever their case.
    bool matchCase = false;
    // On: a match begins and ends at word boundaries.
    bool wholeWord = false;
    // On: `query` is a regular expression; off: literal text.
    bool regex = false;

    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};
