#pragma once

#include "tasks/week_stored_task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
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

private:
    template <class T> struct Part {
        // The types whose stored rows it is read from.
        std::vector<const EntityDescription*> sources;
        std::optional<T> kept;
    };

    template <class T> T keptOr(Part<T>& part, const std::function<std::expected<T, StoreError>()>& read);
    // Drops the parts read from any type of `touched` objects.
    void forget(const QSet<ModelObject*>& touched);

    ModelContext& m_context;
    Part<QHash<Group, qsizetype>> m_groups;
    Part<QHash<qint64, qint64>> m_latestPlans;
    Part<QList<WeekStoredTask>> m_plannedOrDue;
};
