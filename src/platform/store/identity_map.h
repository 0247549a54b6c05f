#pragma once

#include <QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class ModelObject;

// One object per stored row, found by row number. Rows are numbered from 1
// upwards and mostly densely, so most live in a vector indexed by number from
// its first row; a number far beyond the rest (only another program writes
// such rows) goes to a hash, so memory stays in proportion to the objects held.
// The vector starts where the first rows read are: a batch read from the middle
// of a large table (a month of a long log) needs no hashing.
class IdentityMap {
public:
    // The object of the row, or null.
    ModelObject* find(qint64 row) const
    {
        if (inDense(row))
            return m_dense[size_t(row - m_first)].get();
        const auto found = m_sparse.constFind(row);
        return found == m_sparse.constEnd() ? nullptr : found->get();
    }

    // The place for the row's object, empty when it has none yet. It stays
    // valid only until the next call that adds a row.
    std::shared_ptr<ModelObject>& slot(qint64 row)
    {
        if (row > 0 && !inDense(row))
            widen(row);
        std::shared_ptr<ModelObject>& place = inDense(row) ? m_dense[size_t(row - m_first)] : m_sparse[row];
        if (!place)
            ++m_count; // counted as taken: callers fill the slot at once
        return place;
    }

    // Hands over the row's object and forgets it.
    std::shared_ptr<ModelObject> take(qint64 row)
    {
        std::shared_ptr<ModelObject> taken;
        if (inDense(row))
            taken = std::exchange(m_dense[size_t(row - m_first)], nullptr);
        else
            taken = m_sparse.take(row);
        if (taken)
            --m_count;
        return taken;
    }

    template <class F> void forEach(F each) const
    {
        for (const auto& object : m_dense)
            if (object)
                each(*object);
        for (const auto& object : m_sparse)
            each(*object);
    }

private:
    bool inDense(qint64 row) const { return row >= m_first && row - m_first < qint64(m_dense.size()); }

    // Stretches the vector over the row when it then spans at most twice the
    // objects held (and some), doubling so that rows read in either direction
    // cost no more than a few moves each.
    void widen(qint64 row)
    {
        // Rows near the top of the range stay in the hash, where nothing below can overflow.
        if (row > std::numeric_limits<qint64>::max() / 4)
            return;
        const qint64 budget = 2 * (m_count + 1024);
        qint64 size = qint64(m_dense.size());
        if (size > 0 && std::max(row + 1, m_first + size) - std::min(row, m_first) > budget) {
            // A few objects read far from this row (a stray high row read
            // first) move to the hash, and the vector starts again here.
            if (m_count - m_sparse.size() >= 1024)
                return;
            for (qint64 i = 0; i < size; ++i)
                if (m_dense[size_t(i)])
                    m_sparse.insert(m_first + i, std::move(m_dense[size_t(i)]));
            m_dense.clear();
            size = 0;
        }
        // An empty vector starts at 1 when the row is within reach of it.
        qint64 first = size > 0 ? m_first : row < budget ? 1 : row;
        qint64 end = size > 0 ? m_first + size : first;
        if (row >= end)
            end = std::max({row + 1, first + 2 * size, first + 1024});
        else
            first = std::max<qint64>(1, std::min(row, end - 2 * size));
        std::vector<std::shared_ptr<ModelObject>> dense(size_t(end - first));
        for (qint64 i = 0; i < size; ++i)
            dense[size_t(m_first - first + i)] = std::move(m_dense[size_t(i)]);
        m_dense = std::move(dense);
        m_first = first;
        // Rows the hash took while the vector was narrower move into it: each
        // row has one place, the one `find` and `take` look in.
        for (auto it = m_sparse.begin(); it != m_sparse.end();) {
            if (inDense(it.key())) {
                m_dense[size_t(it.key() - m_first)] = std::move(it.value());
                it = m_sparse.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<std::shared_ptr<ModelObject>> m_dense;
    qint64 m_first = 1; // the row of m_dense[0]
    QHash<qint64, std::shared_ptr<ModelObject>> m_sparse;
    qint64 m_count = 0;
};
