#pragma once

#include <QtGlobal>

// One block of change between an old and a new sequence of lines, without
// context lines. Indexes are 0-based. A pure insertion (`oldCount` 0) sits
// before old line `oldStart`; a pure removal (`newCount` 0) sits before new
// line `newStart`.
struct LineHunk {
    qint64 oldStart = 0;
    qint64 oldCount = 0;
    qint64 newStart = 0;
    qint64 newCount = 0;

    friend bool operator==(const LineHunk&, const LineHunk&) = default;
};
