#include "cloud/burial.h"

#include "cloud/awaited_parents.h"
#include "cloud/deletion_log.h"
#include "model/category.h"
#include "model/project.h"
#include "model/syncable.h"
#include "model/time_entry.h"
#include "platform/store/model_context.h"

#include <algorithm>

namespace CloudStore {

Burial::Burial(ModelContext& context, DeletionLog& log, const QList<CloudRows::TombstoneRow>& pulled,
               const QSet<QUuid>& read, const QDateTime& now, Applied& result)
    : m_context(context), m_log(log), m_now(now), m_result(result)
{
    for (const CloudRows::TombstoneRow& row : pulled) {
        m_named.insert(row.record_id);
        if (read.contains(row.record_id))
            m_namedAndRead.insert(row.record_id, row.deleted_at);
    }
}

QList<Syncable*> Burial::waitingFor(const QUuid& id)
{
    if (!m_waiting)
        m_waiting = AwaitedParents::dependents(m_context);
    QList<Syncable*> live;
    for (Syncable* child : m_waiting->value(id))
        if (!child->isDeleted())
            live.append(child);
    return live;
}

void Burial::release(const QList<Syncable*>& taken, const QUuid& id)
{
    if (!m_surviving)
        m_surviving = AwaitedParents::survivors(m_context);
    QList<Syncable*> survivors = m_surviving->value(id);
    for (Syncable* member : taken)
        for (ModelObject* child : m_context.nullifiedBy(*member))
            if (auto* synced = dynamic_cast<Syncable*>(child))
                survivors.append(synced);
    for (Syncable* survivor : survivors) {
        if (survivor->isDeleted())
            continue;
        if (auto* entry = dynamic_cast<TimeEntry*>(survivor); entry && entry->project())
            entry->setProjectName(entry->project()->name());
        survivor->setAwaitedParentID(std::nullopt);
        survivor->setUpdatedAt(bumped(survivor->updatedAt(), m_now));
    }
}

bool Burial::bury(Syncable* object, const QUuid& id, const QDateTime& deletedAt)
{
    QList<Syncable*> taken = waitingFor(id);
    if (object)
        taken.prepend(object);
    QList<Syncable*> family;
    for (Syncable* member : taken) {
        family.append(member);
        for (ModelObject* along : m_context.cascadeOf(*member))
            if (auto* synced = dynamic_cast<Syncable*>(along))
                family.append(synced);
    }
    if (family.isEmpty()) {
        release({}, id);
        return false;
    }
    // A deletion older than a change to any of them lost to that change: an
    // undo, an edit, or a child added or moved in meanwhile; so does a
    // category's to a project that joined it since, which would lose its
    // category (one put in a default before this computer first synced).
    QList<const Syncable*> weighed(family.cbegin(), family.cend());
    for (const Syncable* member : family)
        if (const auto* category = dynamic_cast<const Category*>(member))
            for (const Project* project : category->projects())
                if (!project->isDeleted())
                    weighed.append(project);
    if (std::ranges::any_of(weighed, [&](const Syncable* member) { return !isNewer(deletedAt, member->updatedAt()); })) {
        if (object) {
            object->setUpdatedAt(bumped(object->updatedAt(), m_now));
            m_result.revived.append(id);
        }
        return false;
    }
    for (Syncable* member : taken) {
        m_context.remove(member);
        ++m_result.removed;
    }
    release(taken, id);
    for (const Syncable* member : family) {
        if (!m_named.contains(member->id()))
            m_log.record(*member, deletedAt);
        else if (const auto read = m_namedAndRead.constFind(member->id()); read != m_namedAndRead.cend())
            m_log.record(*member, *read);
    }
    return object != nullptr;
}

} // namespace CloudStore
