/*
 * Prints a LineHunk as four numbers and a TextRange as two, such as (8, 1), through PrintTo
 * overloads that GoogleTest finds by argument-dependent lookup.
 */
#pragma once

#include "text/line_hunk.h"
#include "text/text_range.h"

#include <ostream>

// Readable failure messages for the line diff's values.

inline void PrintTo(const LineHunk& hunk, std::ostream* out)
{
    *out << "(" << hunk.oldStart << ", " << hunk.oldCount << ", " << hunk.newStart << ", " << hunk.newCount << ")";
}

inline void PrintTo(const TextRange& range, std::ostream* out)
{
    *out << "(" << range.location << ", " << range.length << ")";
}
