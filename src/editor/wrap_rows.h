#pragma once

#include <QList>

// The rows each block of a wrapping editor takes beyond its first, with
// running sums kept in a Fenwick tree, so the rows above any block are found
// in logarithmic time however long the text. An empty set stands for text
// that does not wrap: every block one row.
class WrapRows {
public:
    void clear();
    // One entry per block.
    void assign(QList<qsizetype> extra);
    // Blocks from `from` to `from + removed` are now the blocks of `fresh`.
    void replace(qsizetype from, qsizetype removed, const QList<qsizetype>& fresh);

    qsizetype size() const { return m_extra.size(); }
    // The rows of block `block` beyond its first; 0 past the end.
    qsizetype extra(qsizetype block) const;
    // The extra rows of every block before `block`.
    qsizetype before(qsizetype block) const;
    qsizetype total() const { return before(m_extra.size()); }

private:
    void rebuild();
    void add(qsizetype block, qsizetype delta);

    QList<qsizetype> m_extra;
    // m_tree[i] holds the sum of the extra rows of blocks (i - lowbit(i), i],
    // counted from 1.
    QList<qsizetype> m_tree;
};
