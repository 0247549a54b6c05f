#pragma once

#include "platform/name_order.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <span>
#include <vector>

class ModelContext;
class ProjectTask;

// The week plan's pool in pool order, put in order and made into tasks only as
// far as it is read. The pool of a large bench holds most of its tasks, but a
// screen shows a few dozen cards: reading every task's row, its title and
// comparing it by name order, and making every task from its row, is what
// would cost. So most of the pool comes as groups, the stored tasks of one
// project in one column counted by the store, and the pool is sorted on
// numbers first; a group's tasks and their titles are read, and the titles
// compared, only within the stretch of members that tie on numbers and is
// being read.
class WeekPool {
public:
    // One member of the pool with everything the order compares but its title,
    // or a group of members that tie on all of it.
    struct Entry {
        // The task's row; none for a group.
        qint64 row = 0;
        // Milliseconds of the due date, or the largest number when not due within the week.
        qint64 dueInWeek = 0;
        // Left-over tasks first, then by how near their column is to being worked on.
        int rank = 0;
        // The place of the task's project among the projects by name.
        int projectRank = 0;
        // A group: the stored tasks of the project's row in the column as stored,
        // not due within the week, but for the rows the pool was told to leave out.
        qint64 project = 0;
        QString column;
        qsizetype count = 1;
    };

    // `inMemory` are the members whose tasks memory knows better than their
    // rows; a group's stored rows among `judgedApart`, which the pool holds as
    // members of their own or not at all, are none of its members. `weekEnd`
    // is the start of the week after, in milliseconds.
    WeekPool(const ModelContext& context, std::vector<Entry> entries, QHash<qint64, ProjectTask*> inMemory,
             QSet<qint64> judgedApart, qint64 weekEnd);

    qsizetype size() const { return m_size; }
    // The members from `from` up to `to` in pool order. A task whose row went
    // away since the pool was read is left out.
    QList<ProjectTask*> tasks(qsizetype from, qsizetype to);

private:
    using Stretch = std::span<Entry>;

    void settle(qsizetype to);
    // Puts the members of the groups in `stretch` in their place, with their
    // titles; returns where the stretch ends now.
    std::vector<Entry>::iterator open(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last);
    void readTitles(Stretch stretch);
    void make(Stretch stretch);
    // The rows of `stretch` that `wanted` picks, a bounded number at a time,
    // as the placeholder list "?1, ?2, …" and the values it binds.
    static void inGroups(Stretch stretch, const std::function<bool(qint64 row)>& wanted,
                         const std::function<void(const QString& marks, const QVariantList& rows)>& each);

    const ModelContext& m_context;
    std::vector<Entry> m_entries;
    qsizetype m_size = 0;
    // The tasks and titles known so far, by row.
    QHash<qint64, ProjectTask*> m_tasks;
    QHash<qint64, QString> m_titles;
    QSet<qint64> m_judgedApart;
    qint64 m_weekEnd = 0;
    // Sorted on all but the titles, on the first reading.
    bool m_sorted = false;
    // The members before this one are in their final order, and none of them a group.
    qsizetype m_settled = 0;
    NameOrder m_order;
};
