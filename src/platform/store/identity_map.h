#pragma once

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class ModelObject;

// One object per stored row, found by row number. Rows are numbered from 1
// upwards and mostly densely, so most live in a vector indexed by number; a
// number far beyond the rest (only another program writes such rows) goes to a
// hash, so memory stays in proportion to the objects held.
class IdentityMap {
public:
    // The object of the row, or null.
    ModelObject* find(qint64 row) const
    {
        if (row > 0 && row < qint64(m_dense.size()))
            return m_dense[size_t(row)].get();
        const auto found = m_sparse.constFind(row);
        return found == m_sparse.constEnd() ? nullptr : found->get();
    }

    // The place for the row's object, empty when it has none yet. It stays
    // valid only until the next call that adds a row.
    std::shared_ptr<ModelObject>& slot(qint64 row)
    {
        if (row > 0 && row >= qint64(m_dense.size()) && row < 2 * (m_count + 1024)) {
            m_dense.resize(size_t(std::max({row + 1, qint64(m_dense.size()) * 2, qint64(1024)})));
            // Rows the hash took while the vector was shorter move into it:
            // each row has one place, the one `find` and `take` look in.
            for (auto it = m_sparse.begin(); it != m_sparse.end();) {
                if (it.key() > 0 && it.key() < qint64(m_dense.size())) {
                    m_dense[size_t(it.key())] = std::move(it.value());
                    it = m_sparse.erase(it);
                } else {
                    ++it;
                }
            }
        }
        std::shared_ptr<ModelObject>& place =
            row > 0 && row < qint64(m_dense.size()) ? m_dense[size_t(row)] : m_sparse[row];
        if (!place)
            ++m_count; // counted as taken: callers fill the slot at once
        return place;
    }

    // Hands over the row's object and forgets it.
    std::shared_ptr<ModelObject> take(qint64 row)
    {
        std::shared_ptr<ModelObject> taken;
        if (row > 0 && row < qint64(m_dense.size()))
            taken = std::exchange(m_dense[size_t(row)], nullptr);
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
    std::vector<std::shared_ptr<ModelObject>> m_dense;
    QHash<qint64, std::shared_ptr<ModelObject>> m_sparse;
    qint64 m_count = 0;
};
