/*
 * Hands out stretches of the pool in order, working on as few members as it can. A reading first
 * settles the order up to its end and then makes the tasks of its stretch. Settling sorts the
 * entries on their numbers once, then goes tie by tie: groups give way to their members, titles
 * are fetched, and the tie is sorted by title as far as needed. m_settled keeps how far this has
 * come, so a later reading goes on from there.
 */
#include "tasks/week_pool.h"

#include "model/project_task.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {

using namespace Qt::StringLiterals;

auto numericKey(const WeekPool::Entry& entry)
{
    return std::tie(entry.rank, entry.dueInWeek, entry.projectRank);
}

} // namespace

WeekPool::WeekPool(const ModelContext& context, std::vector<Entry> entries, QHash<qint64, ProjectTask*> inMemory,
                   QSet<qint64> judgedApart, qint64 weekEnd)
    : m_context(context), m_entries(std::move(entries)), m_tasks(std::move(inMemory)),
      m_judgedApart(std::move(judgedApart)), m_weekEnd(weekEnd)
{
    // A group counts with all its tasks, so two single members and a group of 40 give a size of 42
    // while m_entries holds three entries.
    for (const Entry& entry : m_entries)
        m_size += entry.count;
}

QList<ProjectTask*> WeekPool::tasks(qsizetype from, qsizetype to)
{
    settle(std::min(to, size()));
    // Opening a group may find fewer members than it counted.
    to = std::min(to, size());
    from = std::clamp<qsizetype>(from, 0, to);
    // Positions in the pool match indexes in m_entries only once settled, since an unopened group
    // is a single entry standing for many tasks.
    const Stretch read = Stretch(m_entries).subspan(size_t(from), size_t(to - from));
    make(read);
    QList<ProjectTask*> out;
    out.reserve(to - from);
    for (const Entry& entry : read)
        if (ProjectTask* task = m_tasks.value(entry.row))
            out.append(task);
    return out;
}

void WeekPool::settle(qsizetype to)
{
    if (!m_sorted) {
        // Everything but the title compares as numbers; the row keeps the
        // store's order among members that nothing else tells apart.
        std::ranges::sort(m_entries, [](const Entry& a, const Entry& b) {
            // Groups have row 0, so they come before the single members of their tie, and project
            // and column put them in a fixed order.
            return std::tuple_cat(numericKey(a), std::tie(a.row, a.project, a.column)) <
                   std::tuple_cat(numericKey(b), std::tie(b.row, b.project, b.column));
        });
        m_sorted = true;
    }
    // Titles in name order, the store's order where the names cannot be told
    // apart; only up to `to` within the stretch of members that tie on numbers.
    const auto byTitle = [this](const Entry& a, const Entry& b) {
        // Neither lookup is checked, so both titles must already be in m_titles; readTitles sees
        // to that for the whole stretch.
        const QString &titleA = *m_titles.constFind(a.row), &titleB = *m_titles.constFind(b.row);
        if (m_order(titleA, titleB))
            return true;
        if (m_order(titleB, titleA))
            return false;
        return a.row < b.row;
    };
    // The size is asked again on each round because opening a group changes it. Reading up to 30
    // with a tie of 12 before one of 500 sorts the 12 and then the first 18 of the 500; a later
    // reading up to 60 resumes at 30, inside that tie.
    while (m_settled < std::min(to, size())) {
        const auto first = m_entries.begin() + m_settled;
        const auto last = open(first, std::find_if(first, m_entries.end(), [&](const Entry& entry) {
                                   return numericKey(entry) != numericKey(*first);
                               }));
        // Opening a group may have moved the entries, which leaves `first` invalid; the index
        // m_settled still holds.
        const auto begin = m_entries.begin();
        const auto stretchStart = begin + m_settled;
        const auto middle = std::min(last, begin + std::min(to, size()));
        readTitles(Stretch(stretchStart, last));
        std::partial_sort(stretchStart, middle, last, byTitle);
        m_settled = middle - begin;
    }
}

std::vector<WeekPool::Entry>::iterator WeekPool::open(std::vector<Entry>::iterator first,
                                                      std::vector<Entry>::iterator last)
{
    const auto isGroup = [](const Entry& entry) { return entry.row == 0; };
    if (std::none_of(first, last, isGroup))
        return last;
    std::vector<Entry> members;
    for (auto entry = first; entry != last; ++entry) {
        if (!isGroup(*entry)) {
            members.push_back(*entry);
            continue;
        }
        // The counted number goes out and each row found comes in, so a group counted as 40 that
        // reads back 38 makes the pool two smaller.
        m_size -= entry->count;
        Entry member{.dueInWeek = entry->dueInWeek, .rank = entry->rank, .projectRank = entry->projectRank};
        auto read = m_context.readStored(
            ProjectTask::entityDescription().name(),
            u"SELECT rowid, \"title\" FROM \"ProjectTask\" WHERE \"project\" = ?1 AND \"column\" = ?2 "
            u"AND (\"due\" IS NULL OR \"due\" >= ?3)"_s,
            {QVariant(entry->project), QVariant(entry->column), QVariant(m_weekEnd)}, [&](const SqliteStatement& row) {
                member.row = row.columnInt64(0);
                if (m_judgedApart.contains(member.row))
                    return;
                m_titles.insert(member.row, row.columnText(1));
                members.push_back(member);
                ++m_size;
            });
        if (!read)
            qCWarning(lcStore) << "could not read the tasks of the week plan's pool" << read.error().message();
    }
    // Kept as an index, because erasing and inserting invalidate the iterators passed in.
    const qsizetype at = first - m_entries.begin();
    m_entries.erase(first, last);
    m_entries.insert(m_entries.begin() + at, members.begin(), members.end());
    return m_entries.begin() + at + qsizetype(members.size());
}

// Tasks already in memory give their titles first, so that the query skips them and they sort by
// the title they have now, saved or not.
void WeekPool::readTitles(Stretch stretch)
{
    for (const Entry& entry : stretch)
        if (ProjectTask* task = m_tasks.value(entry.row); task && !m_titles.contains(entry.row))
            m_titles.insert(entry.row, task->title());
    inGroups(
        stretch, [this](qint64 row) { return !m_titles.contains(row); },
        [this](const QString& marks, const QVariantList& rows) {
            auto read = m_context.readStored(
                ProjectTask::entityDescription().name(),
                u"SELECT rowid, \"title\" FROM \"ProjectTask\" WHERE rowid IN ("_s + marks + u')', rows,
                [this](const SqliteStatement& row) { m_titles.insert(row.columnInt64(0), row.columnText(1)); });
            if (!read)
                qCWarning(lcStore) << "could not read the titles of the week plan's pool" << read.error().message();
        });
    // A row gone since the pool was read sorts as an empty title; it is left
    // out when its task is made.
    for (const Entry& entry : stretch)
        if (!m_titles.contains(entry.row))
            m_titles.insert(entry.row, QString());
}

// Tasks known already are neither fetched nor replaced. Rows that a failed fetch leaves out stay
// missing from m_tasks, so the next reading of them tries again.
void WeekPool::make(Stretch stretch)
{
    inGroups(
        stretch, [this](qint64 row) { return !m_tasks.contains(row); },
        [this](const QString& marks, const QVariantList& rows) {
            for (ProjectTask* task :
                 m_context.fetchStoredRows<ProjectTask>(marks, rows).value_or(QList<ProjectTask*>{}))
                m_tasks.insert(task->persistentId(), task);
        });
}

void WeekPool::inGroups(Stretch stretch, const std::function<bool(qint64 row)>& wanted,
                        const std::function<void(const QString& marks, const QVariantList& rows)>& each)
{
    // Well below SQLite's limit of bound values.
    constexpr qsizetype rowsPerQuery = 500;
    QStringList marks;
    QVariantList rows;
    const auto flush = [&] {
        if (!rows.isEmpty())
            each(marks.join(u", "_s), rows);
        marks.clear();
        rows.clear();
    };
    for (const Entry& entry : stretch) {
        if (!wanted(entry.row))
            continue;
        rows.append(QVariant(entry.row));
        // Numbered after the row is appended, so the first mark is ?1, and each flush starts over:
        // 1,200 wanted rows go out as 500, 500 and 200, the last by the flush after the loop.
        marks.append(u'?' + QString::number(rows.size()));
        if (rows.size() == rowsPerQuery)
            flush();
    }
    flush();
}
