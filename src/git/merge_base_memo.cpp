#include "git/merge_base_memo.h"

#include "git/git_repository.h"

std::optional<ObjectID> MergeBaseMemo::of(const GitRepository& repository, const ObjectID& a, const ObjectID& b)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_last && m_last->a == a && m_last->b == b)
            return m_last->base;
    }
    // Walked without the lock, so another scan never waits on this one.
    const std::optional<ObjectID> base = repository.mergeBase(a, b);
    const std::lock_guard guard(m_lock);
    m_last = Found{a, b, base};
    return base;
}
