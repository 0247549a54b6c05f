#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// Values the cells of one terminal share by index (their styles, the
// characters with marks), each kept once. Index 0 holds the value it starts
// with and is never freed. Those no cell uses any more are freed by a
// collection, which the owner runs when `collectionDue()` says: once the
// table holds twice what the last one left, and at least `least` values, so
// that however many new values a stream brings, the cells are gone over once
// for many thousands of them, never for each one.
template <class Value, class Hash, class Equal = std::equal_to<>>
class TerminalTable {
public:
    // Which indices a collection keeps, one flag per index.
    using Used = std::vector<std::uint8_t>;

    TerminalTable(Value first, std::uint32_t limit, std::uint32_t least)
        : m_limit(limit), m_least(least), m_due(least)
    {
        m_values.push_back(std::move(first));
        m_index.emplace(m_values.front(), 0);
    }

    const Value& at(std::uint32_t index) const { return m_values[index]; }
    std::size_t size() const { return m_values.size(); }
    // The value's index; 0 when the table holds `limit` values, which only
    // that many cells in use can make it hold.
    template <class Key>
    std::uint32_t index(const Key& key)
    {
        // Runs of one value are the rule; the last answer serves most asks.
        if (m_last < m_values.size() && m_values[m_last] == key)
            return m_last;
        if (const auto found = m_index.find(key); found != m_index.end()) {
            m_last = found->second;
            return m_last;
        }
        std::uint32_t index = 0;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
            m_values[index] = Value(key);
        } else if (m_values.size() < m_limit) {
            index = std::uint32_t(m_values.size());
            m_values.push_back(Value(key));
        } else {
            return 0;
        }
        m_index.emplace(m_values[index], index);
        m_last = index;
        return index;
    }
    bool full() const { return m_free.empty() && m_values.size() >= m_limit; }
    // How many collections ran, each of which may give an index to another
    // value.
    std::uint64_t collections() const { return m_collections; }
    bool collectionDue() const { return m_values.size() - m_free.size() >= m_due; }
    // Flags for every index, all clear but the first's.
    Used unused() const
    {
        Used used(m_values.size(), 0);
        used[0] = 1;
        return used;
    }
    // Frees every value whose flag is clear, and gives back the room of
    // those past the last value kept, as after a reset or an erased
    // scrollback, where most go at once.
    void collect(const Used& used)
    {
        m_free.clear();
        std::size_t kept = 1;
        for (std::size_t index = m_values.size(); index-- > 1;) {
            if (used[index]) {
                kept = std::max(kept, index + 1);
                continue;
            }
            // A value freed before may have come back under another index.
            if (const auto found = m_index.find(m_values[index]); found != m_index.end() && found->second == index)
                m_index.erase(found);
            m_values[index] = Value();
            if (kept > 1)
                m_free.push_back(std::uint32_t(index));
        }
        if (kept < m_values.size()) {
            m_values.resize(kept);
            m_values.shrink_to_fit();
            m_index.rehash(0);
        }
        m_free.shrink_to_fit();
        ++m_collections;
        m_last = 0;
        m_due = std::max<std::size_t>(2 * (m_values.size() - m_free.size()), m_least);
    }

private:
    std::vector<Value> m_values;
    std::unordered_map<Value, std::uint32_t, Hash, Equal> m_index;
    std::vector<std::uint32_t> m_free;
    std::uint32_t m_last = 0;
    std::uint32_t m_limit;
    std::uint32_t m_least;
    std::size_t m_due;
    std::uint64_t m_collections = 0;
};
