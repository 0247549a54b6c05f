#pragma once

#include "platform/name_order.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <span>
#include <vector>

class ModelContext;
class ProjectTask;

// The week plan's pool in pool order, put in order and made into tasks only as
// far as it is read. The pool of a large bench holds most of its tasks, but a
// screen shows a few dozen cards: reading every title and comparing it by name
// order, and making every task from its row, is what would cost. So the pool
// is sorted on numbers first, and titles are read and compared only within
// the stretch of members that tie on them and is being read. Each member is
// kept small, since the pool is read afresh whenever the plan is shown.
class WeekPool {
public:
    // One member of the pool, with everything the order compares but its title.
    struct Entry {
        qint64 row = 0;
        // Milliseconds of the due date, or the largest number when not due within the week.
        qint64 dueInWeek = 0;
        // Left-over tasks first, then by how near their column is to being worked on.
        int rank = 0;
        // The place of the task's project among the projects by name.
        int projectRank = 0;
    };

    // `inMemory` are the members whose tasks memory knows better than their rows.
    WeekPool(const ModelContext& context, std::vector<Entry> entries, QHash<qint64, ProjectTask*> inMemory);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    // The members from `from` up to `to` in pool order. A task whose row went
    // away since the pool was read is left out.
    QList<ProjectTask*> tasks(qsizetype from, qsizetype to);

private:
    using Stretch = std::span<Entry>;

    void settle(qsizetype to);
    void readTitles(Stretch stretch);
    void make(Stretch stretch);
    // The rows of `stretch` that `wanted` picks, a bounded number at a time,
    // as the placeholder list "?1, ?2, …" and the values it binds.
    static void inGroups(Stretch stretch, const std::function<bool(qint64 row)>& wanted,
                         const std::function<void(const QString& marks, const QVariantList& rows)>& each);

    const ModelContext& m_context;
    std::vector<Entry> m_entries;
    // The tasks and titles known so far, by row.
    QHash<qint64, ProjectTask*> m_tasks;
    QHash<qint64, QString> m_titles;
    // Sorted on all but the titles, on the first reading.
    bool m_sorted = false;
    // The members before this one are in their final order.
    qsizetype m_settled = 0;
    NameOrder m_order;
};
