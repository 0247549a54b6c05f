#pragma once

#include "tasks/week_stored_task.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class EntityDescription;
class ModelContext;
class ModelObject;

// What the week plan's pool reads of the stored tasks and plans of a large
// bench, read from the store once and kept from one showing of the week to
// the next, so that showing it again reads none of it. Each part is kept until
// a change touches the tasks or plans it was read from, and only when it was
// read while none of them waited to be saved: the save that writes them
// touches no object of its own.
class WeekPoolCache : public QObject {
    Q_OBJECT
public:
    // A group of the pool: a project's row and a column as stored.
    using Group = std::pair<qint64, QString>;

    explicit WeekPoolCache(ModelContext& context, QObject* parent = nullptr);

    // How many stored tasks each group holds, the groups of Done too: the
    // pool leaves those out, and the store counts every group faster than
    // it tells them apart.
    QHash<Group, qsizetype> groups();
    // Milliseconds of each stored task's latest plan, by the task's row.
    QHash<qint64, qint64> latestPlans();
    // The stored tasks, not done, with a plan or a due date: the pool judges
    // them one by one where they are planned, or due within its week.
    QList<WeekStoredTask> plannedOrDue();

    // Starts reading every part on the pool, through a reader of the store's
    // own, so that the first showing of the week takes the parts, waiting for
    // the read if it is under way, instead of reading them on this thread.
    // Nothing starts while the store is held in memory or a task or plan
    // waits to be saved; a change to them before the parts are taken drops
    // the read.
    void readAhead();

private:
    template <class T> struct Part {
        // The types whose stored rows it is read from.
        std::vector<const EntityDescription*> sources;
        std::expected<T, StoreError> (*read)(const ModelContext& context);
        std::optional<T> kept;
    };
    // The parts as a reader on the pool read them; none where it failed.
    struct Read {
        std::optional<QHash<Group, qsizetype>> groups;
        std::optional<QHash<qint64, qint64>> latestPlans;
        std::optional<QList<WeekStoredTask>> plannedOrDue;
    };
    struct ReadAhead {
        quint64 number = 0;
        // Set by whichever comes first, the pool starting the read or this
        // thread giving it up because it had not started.
        std::shared_ptr<std::atomic_bool> claimed;
        QFuture<Read> future;
    };

    template <class T> T keptOr(Part<T>& part);
    // Takes the read ahead, if any: waits for it when the pool has begun it,
    // and gives it up when it has not.
    void takeReadAhead();
    // Keeps each part read that none kept yet: a change since the read began
    // dropped it before it came here.
    void adopt(Read read);
    template <class T> bool waitsToSave(const Part<T>& part) const;
    // Drops the parts read from any type of `touched` objects.
    void forget(const QSet<ModelObject*>& touched);

    ModelContext& m_context;
    Part<QHash<Group, qsizetype>> m_groups;
    Part<QHash<qint64, qint64>> m_latestPlans;
    Part<QList<WeekStoredTask>> m_plannedOrDue;
    std::optional<ReadAhead> m_readAhead;
    quint64 m_readsAhead = 0;
};
