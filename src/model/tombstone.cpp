#include "model/tombstone.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/syncable.h"
#include "model/time_entry.h"
#include "platform/calendar.h"
#include "platform/store/model_context.h"

#include <QSet>

#include <algorithm>

namespace {

bool changesOwnRow(ModelContext& context, const Syncable& object)
{
    const QStringList columns = context.changedColumns(object);
    return std::ranges::any_of(columns, [&object](const QString& column) { return object.syncsColumn(column); });
}

} // namespace

Tombstone::Tombstone(QUuid recordID, QString table, QDateTime deletedAt)
    : m_recordID(recordID), m_table(std::move(table)), m_deletedAt(std::move(deletedAt))
{}

void Tombstone::stampPendingChanges(ModelContext& context, const QDateTime& now)
{
    const QList<ModelObject*> pending = context.insertedObjects() + context.changedObjects();
    for (ModelObject* object : pending)
        if (auto* task = dynamic_cast<ProjectTask*>(object))
            task->spawnNextRepeat(context, now, Calendar::current());

    // Only a record whose own row changes is stamped: a task added to a
    // project, or time logged on it, changes the child's row, and stamping
    // the project too would send this computer's copy of it over a newer
    // edit made elsewhere.
    QList<Syncable*> inserted, changed;
    for (ModelObject* object : context.insertedObjects())
        if (auto* synced = dynamic_cast<Syncable*>(object))
            inserted.append(synced);
    for (ModelObject* object : context.changedObjects())
        if (auto* synced = dynamic_cast<Syncable*>(object); synced && changesOwnRow(context, *synced))
            changed.append(synced);
    // Children that lose a parent deleted in this save lose its id from their row.
    for (ModelObject* object : context.deletedObjects())
        for (ModelObject* child : context.nullifiedBy(*object))
            if (auto* synced = dynamic_cast<Syncable*>(child))
                changed.append(synced);
    const auto stamp = [](Syncable* synced, const QDateTime& at) {
        // A time entry keeps the name of its project as of its own last change.
        if (auto* entry = dynamic_cast<TimeEntry*>(synced); entry && entry->project())
            entry->setProjectName(entry->project()->name());
        synced->setUpdatedAt(at);
    };
    for (Syncable* synced : inserted)
        stamp(synced, now);
    // An edit is made after the version it was made on, whatever this
    // computer's clock says: one that runs behind would otherwise date it
    // before an edit from elsewhere that it has seen, and the newer copy
    // would lose everywhere.
    for (Syncable* synced : QSet<Syncable*>(changed.cbegin(), changed.cend()))
        stamp(synced, std::max(now, synced->updatedAt().addMSecs(1)));

    // A save that failed leaves its deletions (and their records) pending, so the
    // next stamp sees them again; and an undo may already have brought a record
    // back under its old id. Neither must leave a deletion record behind: the sync
    // would delete the restored record on every other Mac.
    QSet<QPair<QString, QUuid>> keep;
    for (ModelObject* object : context.insertedObjects()) {
        if (auto* synced = dynamic_cast<Syncable*>(object))
            keep.insert({synced->syncTableName(), synced->id()});
        else if (auto* logged = dynamic_cast<Tombstone*>(object))
            keep.insert({logged->table(), logged->recordID()});
    }
    QList<Syncable*> deleted;
    for (ModelObject* object : context.deletedObjects()) {
        auto* synced = dynamic_cast<Syncable*>(object);
        if (!synced || keep.contains({synced->syncTableName(), synced->id()}))
            continue;
        keep.insert({synced->syncTableName(), synced->id()});
        deleted.append(synced);
    }
    // A deletion is made after every version it was made on, as an edit is:
    // one dated before an edit from elsewhere that this computer had already
    // taken in would lose to it everywhere. One moment serves the whole save,
    // since another computer weighs a parent's deletion against the children
    // it takes along.
    QDateTime deletedAt = now;
    for (const Syncable* synced : deleted)
        deletedAt = std::max(deletedAt, synced->updatedAt().addMSecs(1));
    for (const Syncable* synced : deleted)
        context.insert(ModelObject::make<Tombstone>(synced->id(), synced->syncTableName(), deletedAt));
}

const EntityDescription& Tombstone::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("Tombstone"), [] { return ModelObject::make<Tombstone>(LoadingTag{}); },
        {attribute("recordID", &Tombstone::m_recordID), attribute("table", &Tombstone::m_table),
         attribute("deletedAt", &Tombstone::m_deletedAt)});
    return description;
}
