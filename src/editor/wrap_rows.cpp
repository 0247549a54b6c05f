/*
 * Keeps the extra rows of each block in m_extra and partial sums of them in m_tree, so a sum over
 * the first blocks takes few steps. Replacing blocks one for one patches the tree through add; a
 * change in their number rebuilds it. Both lists must change together, or before would answer from
 * stale sums.
 */
#include "editor/wrap_rows.h"

#include <algorithm>

namespace {

qsizetype lowestBit(qsizetype index)
{
    // Keeps only the lowest set bit, by two's complement: 12 is 1100 in binary and gives 4.
    return index & -index;
}

} // namespace

void WrapRows::clear()
{
    m_extra.clear();
    m_tree.clear();
}

void WrapRows::assign(QList<qsizetype> extra)
{
    m_extra = std::move(extra);
    rebuild();
}

void WrapRows::replace(qsizetype from, qsizetype removed, const QList<qsizetype>& fresh)
{
    from = std::clamp<qsizetype>(from, 0, m_extra.size());
    removed = std::clamp<qsizetype>(removed, 0, m_extra.size() - from);
    if (removed == fresh.size()) {
        for (qsizetype index = 0; index < fresh.size(); ++index) {
            // The difference needs the old count, so the tree is updated before m_extra is
            // overwritten.
            add(from + index, fresh.at(index) - m_extra.at(from + index));
            m_extra[from + index] = fresh.at(index);
        }
        return;
    }
    // Blocks came or went: every sum after them moves, so build anew.
    m_extra.remove(from, removed);
    m_extra.insert(from, fresh.size(), 0);
    std::copy(fresh.cbegin(), fresh.cend(), m_extra.begin() + from);
    rebuild();
}

qsizetype WrapRows::extra(qsizetype block) const
{
    return block >= 0 && block < m_extra.size() ? m_extra.at(block) : 0;
}

qsizetype WrapRows::before(qsizetype block) const
{
    qsizetype sum = 0;
    // For extra rows 2, 0, 1, 3, before(3) adds m_tree[3] = 1 and m_tree[2] = 2 and gives 3.
    for (qsizetype index = std::clamp<qsizetype>(block, 0, m_extra.size()); index > 0; index -= lowestBit(index))
        sum += m_tree.at(index);
    return sum;
}

// Linear: each node passes its sum on to its parent once.
void WrapRows::rebuild()
{
    m_tree = QList<qsizetype>(m_extra.size() + 1, 0);
    for (qsizetype index = 1; index <= m_extra.size(); ++index) {
        m_tree[index] += m_extra.at(index - 1);
        if (const qsizetype parent = index + lowestBit(index); parent <= m_extra.size())
            m_tree[parent] += m_tree.at(index);
    }
}

void WrapRows::add(qsizetype block, qsizetype delta)
{
    if (delta == 0)
        return;
    for (qsizetype index = block + 1; index <= m_extra.size(); index += lowestBit(index))
        m_tree[index] += delta;
}
