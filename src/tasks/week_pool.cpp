#include "tasks/week_pool.h"

#include "model/project_task.h"
#include "platform/store/model_context.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {

auto numericKey(const WeekPool::Entry& entry)
{
    return std::tie(entry.rank, entry.dueInWeek, entry.projectRank);
}

} // namespace

WeekPool::WeekPool(const ModelContext& context, std::vector<Entry> entries)
    : m_context(context), m_entries(std::move(entries))
{}

QList<ProjectTask*> WeekPool::tasks(qsizetype from, qsizetype to)
{
    to = std::min(to, size());
    from = std::clamp<qsizetype>(from, 0, to);
    settle(to);
    make(from, to);
    QList<ProjectTask*> out;
    out.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        if (ProjectTask* task = m_entries[size_t(i)].task)
            out.append(task);
    return out;
}

void WeekPool::settle(qsizetype to)
{
    // Titles in name order, the store's order where the names cannot be told
    // apart; only up to `to` within the stretch of members that tie on numbers.
    const auto byTitle = [this](const Entry& a, const Entry& b) {
        if (m_order(a.title, b.title))
            return true;
        if (m_order(b.title, a.title))
            return false;
        return a.row < b.row;
    };
    const auto begin = m_entries.begin();
    if (!m_sorted) {
        // Everything but the title compares as numbers; the row keeps the
        // store's order among members that nothing else tells apart.
        std::ranges::sort(m_entries, [](const Entry& a, const Entry& b) {
            return std::tuple_cat(numericKey(a), std::tie(a.row)) < std::tuple_cat(numericKey(b), std::tie(b.row));
        });
        m_sorted = true;
    }
    while (m_settled < to) {
        const auto first = begin + m_settled;
        const auto last = std::find_if(first, m_entries.end(),
                                       [&](const Entry& entry) { return numericKey(entry) != numericKey(*first); });
        const auto middle = std::min(last, begin + to);
        std::partial_sort(first, middle, last, byTitle);
        m_settled = middle - begin;
    }
}

void WeekPool::make(qsizetype from, qsizetype to)
{
    std::vector<Entry*> missing;
    for (qsizetype i = from; i < to; ++i)
        if (Entry& entry = m_entries[size_t(i)]; !entry.task)
            missing.push_back(&entry);
    // A bounded number of rows a query, well below SQLite's limit of bound values.
    constexpr size_t rowsPerQuery = 500;
    for (size_t start = 0; start < missing.size(); start += rowsPerQuery) {
        const size_t end = std::min(missing.size(), start + rowsPerQuery);
        QStringList marks;
        QVariantList rows;
        for (size_t i = start; i < end; ++i) {
            rows.append(QVariant(missing[i]->row));
            marks.append(QLatin1Char('?') + QString::number(rows.size()));
        }
        QHash<qint64, ProjectTask*> made;
        for (ProjectTask* task : m_context.fetchStoredRows<ProjectTask>(marks.join(QStringLiteral(", ")), rows)
                                     .value_or(QList<ProjectTask*>{}))
            made.insert(task->persistentId(), task);
        for (size_t i = start; i < end; ++i)
            missing[i]->task = made.value(missing[i]->row);
    }
}
