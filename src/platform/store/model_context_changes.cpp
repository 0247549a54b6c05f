/*
 * Keeps unsaved work in three lists of raw pointers, inserted, changed and deleted, with matching
 * flags on the objects. Inserting and removing spread along relationships, and both, like edits,
 * end in touch(), which gathers objects for one queued changed() signal. An object can sit in two
 * lists at once, so the list accessors filter by flags. Nothing here writes rows.
 */
#include "platform/store/entity_state.h"
#include "platform/store/model_context.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

bool ModelContext::hasEntity(const QString& entityName) const
{
    return m_entities.contains(entityName);
}

bool ModelContext::isInMemory(const QString& entityName) const
{
    EntityState* state = m_entities.value(entityName);
    return state && state->store->db->isInMemory();
}

EntityState* ModelContext::stateOf(const ModelObject& object) const
{
    return m_entities.value(object.entity().name());
}

void ModelContext::insertObject(const std::shared_ptr<ModelObject>& object)
{
    if (!object || object->m_context == this)
        return;
    Q_ASSERT(!object->m_context);
    // Set before the relationships below are walked: the early return on m_context is what ends
    // the recursion when parent and child point at each other.
    object->m_context = this;
    object->m_inserted = true;
    m_inserted.push_back(object.get());
    if (EntityState* state = stateOf(*object)) {
        // A store that cannot read its last rows refuses the save that would
        // write this one; until then the object needs a number all the same.
        (void)readNextRows(*state->store);
        object->m_rowId = state->nextRowId;
        state->nextRowId = EntityState::rowAfter(state->nextRowId);
        // The map slot takes shared ownership, while m_inserted has only a raw pointer. A type
        // without a state has no map, so m_homeless holds its objects instead.
        state->objects.slot(object->m_rowId) = object;
    } else {
        m_homeless.push_back(object);
    }
    // Whatever it already points at joins too, so a save never writes a dangling row.
    const EntityDescription& description = object->entity();
    for (const ToOneDescription& toOne : description.toOnes())
        if (ModelObject* target = toOne.get(*object); target && !target->m_context)
            insertObject(target->shared_from_this());
    for (const InverseDescription& inverse : description.inverses())
        for (ModelObject* child : inverse.children(*object))
            if (!child->m_context)
                insertObject(child->shared_from_this());
    touch(*object);
}

void ModelContext::remove(ModelObject* object)
{
    if (!object || object->m_context != this || object->m_deleted)
        return;
    // Marked before the cascade, so a cycle of cascading relationships comes back to a deleted
    // object and stops.
    object->m_deleted = true;
    m_deleted.push_back(object);
    // Every list loads now: the deleted object stays in its relationships
    // until the save, which clears the references of those that stay.
    const auto& inverses = object->entity().inverses();
    for (qsizetype i = 0; i < inverses.size(); ++i) {
        const QList<ModelObject*> children = childrenOf(*object, i);
        if (inverses[i].deleteRule == DeleteRule::cascade)
            for (ModelObject* child : children)
                remove(child);
    }
    touch(*object);
}

// Tells what a cascade would take without marking anything, depth first: if a and b are children
// and c is a child of a, the result is a, c, b.
QList<ModelObject*> ModelContext::cascadeOf(ModelObject& object)
{
    QList<ModelObject*> taken;
    const auto& inverses = object.entity().inverses();
    for (qsizetype i = 0; i < inverses.size(); ++i) {
        if (inverses[i].deleteRule != DeleteRule::cascade)
            continue;
        for (ModelObject* child : childrenOf(object, i)) {
            if (child->m_deleted || taken.contains(child))
                continue;
            taken.append(child);
            taken += cascadeOf(*child);
        }
    }
    return taken;
}

// Goes one level deep, unlike cascadeOf(): these children stay, so nothing below them is affected.
QList<ModelObject*> ModelContext::nullifiedBy(ModelObject& object)
{
    QList<ModelObject*> kept;
    const auto& inverses = object.entity().inverses();
    for (qsizetype i = 0; i < inverses.size(); ++i)
        if (inverses[i].deleteRule == DeleteRule::nullify)
            for (ModelObject* child : childrenOf(object, i))
                if (!child->m_deleted)
                    kept.append(child);
    return kept;
}

void ModelContext::objectChanged(ModelObject& object)
{
    if (object.m_deleted)
        return;
    ++object.m_edits;
    // A new object is already queued in m_inserted, and one already changed must not be queued
    // twice; m_edits above still counts each such edit.
    if (!object.m_inserted && !object.m_changed) {
        object.m_changed = true;
        m_changed.push_back(&object);
    }
    touch(object);
}

void ModelContext::touch(ModelObject& object)
{
    m_touched.insert(&object);
    scheduleChanged();
}

void ModelContext::scheduleChanged()
{
    if (m_changeSignalPending)
        return;
    m_changeSignalPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changeSignalPending = false;
            // The flag is cleared and the batch moved out before the signal goes out, so a slot
            // that edits objects starts a new batch instead of adding to this one.
            m_lastTouched = std::exchange(m_touched, {});
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

QList<ModelObject*> ModelContext::insertedObjects() const
{
    QList<ModelObject*> out;
    for (ModelObject* object : m_inserted)
        if (!object->m_deleted)
            out.append(object);
    return out;
}

QList<ModelObject*> ModelContext::changedObjects() const
{
    QList<ModelObject*> out;
    for (ModelObject* object : m_changed)
        if (!object->m_deleted)
            out.append(object);
    return out;
}

QList<ModelObject*> ModelContext::deletedObjects() const
{
    QList<ModelObject*> out;
    for (ModelObject* object : m_deleted)
        if (object->m_stored)
            out.append(object);
    return out;
}

bool ModelContext::hasChanges() const
{
    // Goes by the raw lists: an object inserted and then removed before a save still counts here,
    // though insertedObjects() skips it as deleted and deletedObjects() skips it as never stored.
    return !m_inserted.empty() || !m_changed.empty() || !m_deleted.empty();
}

bool ModelContext::hasChanges(const EntityDescription& entity) const
{
    const auto ofType = [&entity](const ModelObject* object) { return &object->entity() == &entity; };
    return std::ranges::any_of(m_inserted, ofType) || std::ranges::any_of(m_changed, ofType) ||
           std::ranges::any_of(m_deleted, ofType);
}
