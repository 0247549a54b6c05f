#pragma once

#include <QString>

// Whether letters match only in their own case or in either.
enum class LetterCase { ignored, matched };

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
    // Comma-separated globs: when one of them is usable, only paths that
    // match one are searched.
    QString include;
    // Comma-separated globs: paths that match any of them are not searched.
    QString exclude;

    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};
