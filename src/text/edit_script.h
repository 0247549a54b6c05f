#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

// A shortest edit script between two sequences of ids, with no moves: which
// old positions it removes and which new positions it inserts. Everything not
// removed on the old side is kept and pairs in order with everything not
// inserted on the new side.
struct EditScript {
    std::vector<bool> removed;  // one flag per old position
    std::vector<bool> inserted; // one flag per new position

    // Myers' O(ND) difference in linear space. Ids are small non-negative
    // integers, as interning hands them out.
    static EditScript shortest(std::span<const qint32> oldIds, std::span<const qint32> newIds);
};
