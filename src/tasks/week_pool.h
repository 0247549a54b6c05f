#pragma once

#include "platform/name_order.h"

#include <QList>
#include <QString>

#include <vector>

class ModelContext;
class ProjectTask;

// The week plan's pool in pool order, put in order and made into tasks only as
// far as it is read. The pool of a large bench holds most of its tasks, but a
// screen shows a few dozen cards: comparing every title by name order and
// making every task from its row is what would cost, so titles are compared
// only within the stretch that is read, and only the tasks read are made.
class WeekPool {
public:
    // One member of the pool, with everything the order compares worked out.
    struct Entry {
        qint64 row = 0;
        // The task itself, when it was in memory already or has been read since.
        ProjectTask* task = nullptr;
        // Left-over tasks first, then by how near their column is to being worked on.
        int rank = 0;
        // Milliseconds of the due date, or the largest number when not due within the week.
        qint64 dueInWeek = 0;
        // The place of the task's project among the pool's projects by name.
        int projectRank = 0;
        QString title;
    };

    WeekPool(const ModelContext& context, std::vector<Entry> entries);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    // The members from `from` up to `to` in pool order. A task whose row went
    // away since the pool was read is left out.
    QList<ProjectTask*> tasks(qsizetype from, qsizetype to);

private:
    void settle(qsizetype to);
    void make(qsizetype from, qsizetype to);

    const ModelContext& m_context;
    std::vector<Entry> m_entries;
    // Sorted on all but the titles, on the first reading.
    bool m_sorted = false;
    // The members before this one are in their final order.
    qsizetype m_settled = 0;
    NameOrder m_order;
};
