#pragma once

#include "git/object_id.h"

#include <mutex>
#include <optional>

class GitRepository;

// The last merge base found, kept while neither tip moves: on a long history
// walking to it again is most of a scan against the branch point, and the
// base of two commits never changes. Safe to use from several threads.
class MergeBaseMemo {
public:
    // As `GitRepository::mergeBase`, from the memo when it is of `a` and `b`.
    std::optional<ObjectID> of(const GitRepository& repository, const ObjectID& a, const ObjectID& b);

private:
    struct Found {
        ObjectID a;
        ObjectID b;
        std::optional<ObjectID> base;
    };

    std::mutex m_lock;
    std::optional<Found> m_last;
};
