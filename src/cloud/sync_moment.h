#pragma once

#include <QDateTime>

#include <algorithm>

namespace CloudStore {

// The time the sync gives an object it changes by itself: the sync's own
// moment, or a millisecond past the object's time when that is later, so the
// object counts as changed since the round began and is pushed back.
inline QDateTime pushedAgainAt(const QDateTime& now, const QDateTime& updatedAt)
{
    return std::max(now, updatedAt.addMSecs(1));
}

} // namespace CloudStore
