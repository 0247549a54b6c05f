/*
 * Undoes unsaved work and tells which columns of an object differ from its stored row. rollback()
 * cuts inserted objects loose, rereads changed ones in place and unmarks deleted ones, then
 * empties the pending lists. Both reread() and changedColumns() get the row through storedCopy(),
 * as a scratch object plus the row numbers of its to-ones. If a reread fails, rollback() returns
 * with the pending lists still filled.
 */
#include "platform/store/entity_state.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

std::expected<void, StoreError> ModelContext::rollback()
{
    // Comes before m_stored and the rows are looked at, since a background save may still be
    // writing.
    settleWrite();
    // Inserted objects let go of everything first, so the rows read below find
    // their relationships as they were.
    for (ModelObject* object : m_inserted) {
        object->detachAll();
        // Held elsewhere, it points at nothing it is no longer part of.
        const EntityDescription& description = object->entity();
        for (const ToOneDescription& toOne : description.toOnes())
            toOne.setRaw(*object, nullptr);
        for (const InverseDescription& inverse : description.inverses())
            for (ModelObject* child : inverse.children(*object))
                inverse.detachRaw(*object, *child);
    }
    for (ModelObject* object : m_changed)
        if (object->m_stored)
            if (auto read = reread(*object); !read)
                return read;
    for (ModelObject* object : m_deleted)
        if (object->m_stored)
            object->m_deleted = false;

    for (ModelObject* object : m_inserted)
        forget(*object);
    // Goes by m_inserted, so those flags are cleared only afterwards. The graveyard keeps the
    // objects alive, as the raw pointers in m_inserted are still used below.
    std::erase_if(m_homeless, [this](const auto& object) {
        if (!object->m_inserted)
            return false;
        m_graveyard.push_back(object);
        return true;
    });
    for (ModelObject* object : m_inserted) {
        object->m_context = nullptr;
        object->m_inserted = false;
        object->m_deleted = true;
    }
    for (auto* pending : {&m_inserted, &m_changed, &m_deleted})
        for (ModelObject* object : *pending)
            touch(*object);
    for (ModelObject* object : m_changed)
        object->m_changed = false;
    m_inserted.clear();
    m_changed.clear();
    m_deleted.clear();
    // Makes changed() come even when nothing was pending and touch() never ran.
    scheduleChanged();
    return {};
}

std::expected<std::shared_ptr<ModelObject>, StoreError>
ModelContext::storedCopy(EntityState& state, const ModelObject& object, std::vector<qint64>& references)
{
    // Shares its statement with fault(): whichever runs first prepares it for both, so the two SQL
    // texts must stay the same.
    auto select = prepared(state, state.fault, [&] {
        return QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
            .arg(state.selectColumns, sqlIdentifier(state.description->name()));
    });
    if (!select)
        return std::unexpected(select.error());
    (*select)->bind(1, QVariant(object.m_rowId));
    auto row = (*select)->step();
    if (!row)
        return std::unexpected(row.error());
    if (!*row) {
        (*select)->reset();
        return std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("a stored row is missing")));
    }
    // Read as a fault would, into a fresh object, so absent values get the defaults a fault gives.
    std::shared_ptr<ModelObject> stored = build(state, **select, references);
    (*select)->reset();
    // The copy stays out of state.objects, where the live object has its place under the same row
    // number, and its to-ones are left unset; references carries their row numbers.
    stored->m_tearingDown = true; // it never joins anything
    return stored;
}

QStringList ModelContext::changedColumns(const ModelObject& object)
{
    EntityState* state = stateOf(object);
    if (!state)
        return {};
    const EntityDescription& description = *state->description;
    QStringList changed;
    const auto everyColumn = [&] {
        for (const AttributeDescription& attribute : description.attributes())
            changed.append(attribute.name);
        for (const ToOneDescription& toOne : description.toOnes())
            changed.append(toOne.name);
        return changed;
    };
    settleWrite();
    if (!object.m_stored)
        return everyColumn();
    std::vector<qint64> references;
    const auto stored = storedCopy(*state, object, references);
    // A row that cannot be read is taken as changed through and through.
    if (!stored)
        return everyColumn();
    // Both sides go through write(), so a value edited and put back does not count as changed.
    for (const AttributeDescription& attribute : description.attributes())
        if (attribute.write(object) != attribute.write(**stored))
            changed.append(attribute.name);
    const auto& toOnes = description.toOnes();
    for (qsizetype r = 0; r < toOnes.size(); ++r) {
        const QVariant now = storedReference(toOnes[r].get(object));
        const qint64 before = references[size_t(r)];
        // Zero stands for no reference in the stored row: none now and 0 before is no change, none
        // now and 5 before is one, and so is 7 now and 5 before.
        if (now.isNull() ? before != 0 : now.toLongLong() != before)
            changed.append(toOnes[r].name);
    }
    return changed;
}

std::expected<void, StoreError> ModelContext::reread(ModelObject& object)
{
    EntityState* state = stateOf(object);
    const EntityDescription& description = *state->description;
    std::vector<qint64> references;
    // On success the shared statement has been reset, so fault() below can run it for a target of
    // the same type.
    const auto copy = storedCopy(*state, object, references);
    if (!copy)
        return std::unexpected(copy.error());
    const std::shared_ptr<ModelObject>& stored = *copy;
    for (const AttributeDescription& attribute : description.attributes())
        attribute.copy(object, *stored);
    const auto& toOnes = description.toOnes();
    for (qsizetype r = 0; r < toOnes.size(); ++r) {
        ModelObject* target = nullptr;
        if (EntityState* targetState = state->targets[size_t(r)]; targetState && references[size_t(r)] != 0) {
            auto found = fault(*targetState, references[size_t(r)]);
            if (!found)
                return std::unexpected(found.error());
            target = *found;
        }
        ModelObject* current = toOnes[r].get(object);
        if (current == target)
            continue;
        // For a child moved from A to B without a save, this takes it out of B's list, points it
        // at A again and joins A's list if that is loaded.
        if (current)
            if (const InverseDescription* inverse = current->entity().inverse(toOnes[r].inverseName))
                inverse->detachRaw(*current, object);
        toOnes[r].setRaw(object, target);
        if (target)
            attach(*target, state->targetInverses[size_t(r)], object);
    }
    return {};
}
