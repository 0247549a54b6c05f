#include "text/edit_script.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Myers' search for the middle snake, with the forward and backward furthest
// points kept per diagonal (diagonal k = x - y). Each split leaves two halves
// whose edit distances are at most half the whole, so the recursion is
// shallow and the memory linear in the lengths.
class MiddleSnakeSearch {
public:
    MiddleSnakeSearch(std::span<const qint32> a, std::span<const qint32> b, std::vector<bool>& removed,
                      std::vector<bool>& inserted)
        : m_a(a), m_b(b), m_removed(removed), m_inserted(inserted), m_forward(a.size() + b.size() + 3),
          m_backward(a.size() + b.size() + 3), m_zero(qsizetype(b.size()) + 1)
    {}

    // Marks the removals and insertions that turn a[xoff, xlim) into b[yoff, ylim).
    void compare(qsizetype xoff, qsizetype xlim, qsizetype yoff, qsizetype ylim)
    {
        while (xoff < xlim && yoff < ylim && m_a[xoff] == m_b[yoff]) {
            ++xoff;
            ++yoff;
        }
        while (xoff < xlim && yoff < ylim && m_a[xlim - 1] == m_b[ylim - 1]) {
            --xlim;
            --ylim;
        }
        if (xoff == xlim) {
            for (qsizetype y = yoff; y < ylim; ++y)
                m_inserted[y] = true;
        } else if (yoff == ylim) {
            for (qsizetype x = xoff; x < xlim; ++x)
                m_removed[x] = true;
        } else {
            const auto [xmid, ymid] = split(xoff, xlim, yoff, ylim);
            compare(xoff, xmid, yoff, ymid);
            compare(xmid, xlim, ymid, ylim);
        }
    }

private:
    // A point on a shortest path through the box, where the forward search
    // from the top left and the backward search from the bottom right meet.
    // Both ends of the box differ, so the point is never one of its corners.
    std::pair<qsizetype, qsizetype> split(qsizetype xoff, qsizetype xlim, qsizetype yoff, qsizetype ylim)
    {
        constexpr qsizetype unreachedForward = -1;
        constexpr qsizetype unreachedBackward = std::numeric_limits<qsizetype>::max();
        qsizetype* const fd = m_forward.data() + m_zero;
        qsizetype* const bd = m_backward.data() + m_zero;
        const qsizetype dmin = xoff - ylim;
        const qsizetype dmax = xlim - yoff;
        const qsizetype fmid = xoff - yoff;
        const qsizetype bmid = xlim - ylim;
        qsizetype fmin = fmid;
        qsizetype fmax = fmid;
        qsizetype bmin = bmid;
        qsizetype bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fd[fmid] = xoff;
        bd[bmid] = xlim;
        for (;;) {
            if (fmin > dmin)
                fd[--fmin - 1] = unreachedForward;
            else
                ++fmin;
            if (fmax < dmax)
                fd[++fmax + 1] = unreachedForward;
            else
                --fmax;
            for (qsizetype d = fmax; d >= fmin; d -= 2) {
                const qsizetype fromBelow = fd[d - 1];
                const qsizetype fromAbove = fd[d + 1];
                qsizetype x = fromBelow >= fromAbove ? fromBelow + 1 : fromAbove;
                qsizetype y = x - d;
                while (x < xlim && y < ylim && m_a[x] == m_b[y]) {
                    ++x;
                    ++y;
                }
                fd[d] = x;
                if (odd && bmin <= d && d <= bmax && bd[d] <= x)
                    return {x, y};
            }

            if (bmin > dmin)
                bd[--bmin - 1] = unreachedBackward;
            else
                ++bmin;
            if (bmax < dmax)
                bd[++bmax + 1] = unreachedBackward;
            else
                --bmax;
            for (qsizetype d = bmax; d >= bmin; d -= 2) {
                const qsizetype fromBelow = bd[d - 1];
                const qsizetype fromAbove = bd[d + 1];
                qsizetype x = fromBelow < fromAbove ? fromBelow : fromAbove - 1;
                qsizetype y = x - d;
                while (xoff < x && yoff < y && m_a[x - 1] == m_b[y - 1]) {
                    --x;
                    --y;
                }
                bd[d] = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd[d])
                    return {x, y};
            }
        }
    }

    std::span<const qint32> m_a;
    std::span<const qint32> m_b;
    std::vector<bool>& m_removed;
    std::vector<bool>& m_inserted;
    std::vector<qsizetype> m_forward;
    std::vector<qsizetype> m_backward;
    qsizetype m_zero; // index of diagonal 0 in both arrays
};

std::vector<bool> occurring(std::span<const qint32> ids, qint32 idCount)
{
    std::vector<bool> flags(idCount);
    for (const qint32 id : ids)
        flags[id] = true;
    return flags;
}

// One side with the lines that the other side lacks left out. Such a line can
// never be kept, so it is changed from the start; leaving it out of the search
// keeps every common subsequence, so the script stays shortest, and a
// wholesale rewrite shrinks to the few lines both sides share.
struct SharedLines {
    std::vector<qint32> ids;
    std::vector<qsizetype> positions; // where each kept id stands in the whole side

    SharedLines(std::span<const qint32> side, const std::vector<bool>& onOtherSide, std::vector<bool>& changed)
    {
        for (qsizetype position = 0; position < qsizetype(side.size()); ++position) {
            if (onOtherSide[side[position]]) {
                ids.push_back(side[position]);
                positions.push_back(position);
            } else {
                changed[position] = true;
            }
        }
    }

    void markBack(const std::vector<bool>& changedHere, std::vector<bool>& changed) const
    {
        for (size_t index = 0; index < ids.size(); ++index) {
            if (changedHere[index])
                changed[positions[index]] = true;
        }
    }
};

} // namespace

EditScript EditScript::shortest(std::span<const qint32> oldIds, std::span<const qint32> newIds)
{
    EditScript script{std::vector<bool>(oldIds.size()), std::vector<bool>(newIds.size())};
    qint32 idCount = 0;
    for (const auto ids : {oldIds, newIds}) {
        for (const qint32 id : ids)
            idCount = std::max(idCount, id + 1);
    }
    const SharedLines a(oldIds, occurring(newIds, idCount), script.removed);
    const SharedLines b(newIds, occurring(oldIds, idCount), script.inserted);

    std::vector<bool> removed(a.ids.size());
    std::vector<bool> inserted(b.ids.size());
    MiddleSnakeSearch(a.ids, b.ids, removed, inserted).compare(0, qsizetype(a.ids.size()), 0, qsizetype(b.ids.size()));
    a.markBack(removed, script.removed);
    b.markBack(inserted, script.inserted);
    return script;
}
