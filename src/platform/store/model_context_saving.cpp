#include "platform/background_work.h"
#include "platform/store/entity_state.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <QSet>

#include <algorithm>

namespace {

QStringList columnNames(const EntityDescription& description)
{
    QStringList names;
    for (const auto& a : description.attributes())
        names << a.name;
    for (const auto& r : description.toOnes())
        names << r.name;
    return names;
}

} // namespace

QVariant ModelContext::storedReference(const ModelObject* target) const
{
    if (!target || target->isDeleted() || target->modelContext() != this)
        return {};
    return QVariant(target->persistentId());
}

std::expected<StoreWrite, StoreError> ModelContext::prepareWrite(Store& store, StoreWrite::Values values)
{
    StoreWrite write(*store.db, values);
    auto inThisStore = [&store, this](const ModelObject* object) {
        EntityState* state = stateOf(*object);
        return state && state->store == &store;
    };
    auto references = [this](const ModelObject& object) {
        std::vector<QVariant> out;
        for (const auto& r : object.entity().toOnes())
            out.push_back(storedReference(r.get(object)));
        return out;
    };
    for (ModelObject* object : m_deleted) {
        if (!inThisStore(object))
            continue;
        EntityState* state = stateOf(*object);
        SqliteStatement* statement = nullptr;
        if (object->m_stored) {
            auto prepared = this->prepared(*state, state->remove, [&] {
                return QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(sqlIdentifier(state->description->name()));
            });
            if (!prepared)
                return std::unexpected(prepared.error());
            statement = *prepared;
        }
        write.remove(*object, object->m_edits, statement);
    }
    for (ModelObject* object : m_inserted) {
        if (object->m_deleted || !inThisStore(object))
            continue;
        EntityState* state = stateOf(*object);
        auto statement = prepared(*state, state->insert, [state] {
            const QStringList names = columnNames(*state->description);
            QStringList quotedNames{QStringLiteral("rowid")}, marks{QStringLiteral("?1")};
            for (qsizetype i = 0; i < names.size(); ++i) {
                quotedNames << sqlIdentifier(names[i]);
                marks << QStringLiteral("?%1").arg(i + 2);
            }
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(sqlIdentifier(state->description->name()), quotedNames.join(QStringLiteral(", ")),
                     marks.join(QStringLiteral(", ")));
        });
        if (!statement)
            return std::unexpected(statement.error());
        write.insert(**statement, *object, object->m_edits, references(*object));
    }
    for (ModelObject* object : m_changed) {
        if (object->m_deleted || !inThisStore(object))
            continue;
        EntityState* state = stateOf(*object);
        auto statement = prepared(*state, state->update, [state] {
            const QStringList names = columnNames(*state->description);
            QStringList assignments;
            for (qsizetype i = 0; i < names.size(); ++i)
                assignments << QStringLiteral("%1 = ?%2").arg(sqlIdentifier(names[i])).arg(i + 1);
            return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                .arg(sqlIdentifier(state->description->name()), assignments.join(QStringLiteral(", ")))
                .arg(names.size() + 1);
        });
        if (!statement)
            return std::unexpected(statement.error());
        write.update(**statement, *object, object->m_edits, references(*object));
    }
    // Objects that stay behind a deleted one lose their reference to it (nullify).
    for (ModelObject* object : m_deleted) {
        for (const InverseDescription& inverse : object->entity().inverses()) {
            for (ModelObject* child : inverse.children(*object)) {
                if (child->m_deleted || !child->m_stored || child->m_inserted || child->m_changed ||
                    !inThisStore(child))
                    continue;
                EntityState* state = stateOf(*child);
                const auto& toOnes = state->description->toOnes();
                qsizetype index = -1;
                for (qsizetype i = 0; i < toOnes.size(); ++i)
                    if (toOnes[i].name == inverse.toOneName)
                        index = i;
                if (index < 0 || toOnes[index].get(*child) != object)
                    continue;
                auto statement = prepared(*state, state->clearReference[size_t(index)], [&] {
                    return QStringLiteral("UPDATE %1 SET %2 = NULL WHERE rowid = ?1")
                        .arg(sqlIdentifier(state->description->name()), sqlIdentifier(inverse.toOneName));
                });
                if (!statement)
                    return std::unexpected(statement.error());
                write.clearReference(**statement, child->m_rowId);
            }
        }
    }
    return write;
}

std::expected<std::vector<StoreWrite>, StoreError> ModelContext::prepareSave(StoreWrite::Values values)
{
    for (const auto& object : m_homeless)
        if (!object->m_deleted)
            return std::unexpected(StoreError(StoreError::Kind::unknownEntity, object->entity().name()));
    // A store with nothing pending is left alone: its transaction would only
    // wait for, or fail on, another writer of its file.
    std::vector<StoreWrite> writes;
    for (auto& store : m_stores) {
        auto write = prepareWrite(*store, values);
        if (!write)
            return std::unexpected(write.error());
        if (!write->isEmpty())
            writes.push_back(std::move(*write));
    }
    // Objects of no store can only be inserted-then-deleted ones; any commit
    // settles them, so there is one to make.
    if (writes.empty() && !m_stores.empty())
        writes.emplace_back(*m_stores.front()->db, values);
    for (ModelObject* object : m_deleted)
        if (!stateOf(*object) && !writes.empty())
            writes.front().remove(*object, object->m_edits, nullptr);
    return writes;
}

std::expected<void, StoreError> ModelContext::save()
{
    settleWrite();
    if (auto read = readNextRows(); !read)
        return read;
    if (!hasChanges())
        return {};
    auto writes = prepareSave(StoreWrite::Values::live);
    if (!writes)
        return std::unexpected(writes.error());
    const StoreWrite::Outcome outcome = StoreWrite::run(*writes);
    applySaved(*writes, outcome.committed);
    return outcome.result;
}

void ModelContext::saveInBackground(std::function<void(std::expected<void, StoreError>)> done)
{
    settleWrite();
    if (auto read = readNextRows(); !read)
        return done(read);
    if (!hasChanges())
        return done({});
    auto writes = prepareSave(StoreWrite::Values::copied);
    if (!writes)
        return done(std::unexpected(writes.error()));
    auto shared = std::make_shared<const std::vector<StoreWrite>>(std::move(*writes));
    const quint64 number = ++m_writesStarted;
    QFuture<StoreWrite::Outcome> future = runInBackground(
        this, [shared] { return StoreWrite::run(*shared); },
        [this, number](const StoreWrite::Outcome& outcome) {
            // A write settled early, by a later save of the context's own, is over.
            if (m_writing && m_writing->number == number)
                settle(outcome);
        });
    m_writing = Writing{number, std::move(future), std::move(shared), std::move(done)};
}

void ModelContext::settleWrite()
{
    if (!m_writing)
        return;
    m_writing->future.waitForFinished();
    settle(m_writing->future.result());
}

void ModelContext::settle(const StoreWrite::Outcome& outcome)
{
    Writing writing = std::move(*m_writing);
    m_writing.reset();
    applySaved(*writing.writes, outcome.committed);
    if (writing.done)
        writing.done(outcome.result);
}

void ModelContext::applySaved(std::span<const StoreWrite> writes, size_t committed)
{
    for (size_t i = 0; i < committed; ++i)
        applySaved(writes[i], writes.subspan(i + 1));
}

void ModelContext::applySaved(const StoreWrite& write, std::span<const StoreWrite> uncommitted)
{
    auto isUncommitted = [uncommitted, this](const ModelObject& object) {
        const EntityState* state = stateOf(object);
        return state && std::ranges::any_of(uncommitted, [state](const StoreWrite& w) {
                   return &w.database() == state->store->db.get();
               });
    };
    QSet<ModelObject*> settled;
    std::vector<ModelObject*> deleted, edited;
    for (const StoreWrite::Settled& entry : write.deleted()) {
        deleted.push_back(entry.object);
        settled.insert(entry.object);
    }
    // Objects edited while their write ran keep their edits pending; an
    // inserted one now has a row, so they wait as changes to it.
    for (const StoreWrite::Settled& entry : write.inserted()) {
        settled.insert(entry.object);
        entry.object->m_inserted = false;
        entry.object->m_stored = true;
        if (!entry.object->m_deleted && entry.object->m_edits != entry.edits)
            edited.push_back(entry.object);
    }
    for (const StoreWrite::Settled& entry : write.changed()) {
        if (entry.object->m_edits != entry.edits)
            continue;
        settled.insert(entry.object);
        entry.object->m_changed = false;
    }
    for (auto* pending : {&m_deleted, &m_inserted, &m_changed})
        std::erase_if(*pending, [&settled](ModelObject* object) { return settled.contains(object); });
    for (ModelObject* object : edited) {
        object->m_changed = true;
        m_changed.push_back(object);
    }

    for (ModelObject* object : deleted) {
        // Gone for good: out of every relationship that still holds it.
        const EntityDescription& description = object->entity();
        for (const ToOneDescription& toOne : description.toOnes()) {
            ModelObject* parent = toOne.get(*object);
            if (!parent || parent->m_deleted)
                continue;
            if (const InverseDescription* inverse = parent->entity().inverse(toOne.inverseName))
                inverse->detachRaw(*parent, *object);
        }
        for (const InverseDescription& inverse : description.inverses()) {
            for (ModelObject* child : inverse.children(*object)) {
                if (child->m_deleted)
                    continue;
                const ToOneDescription* toOne = child->entity().toOne(inverse.toOneName);
                if (!toOne || toOne->get(*child) != object)
                    continue;
                toOne->setRaw(*child, nullptr);
                // A store that has yet to commit still holds the reference: its
                // next save clears it.
                if (child->m_stored && isUncommitted(*child))
                    objectChanged(*child);
            }
        }
    }
    for (ModelObject* object : deleted)
        forget(*object);
    std::erase_if(m_homeless, [this](const auto& o) {
        if (o->m_context != this || !o->m_deleted)
            return false;
        m_graveyard.push_back(o);
        return true;
    });
    for (ModelObject* object : deleted) {
        object->m_context = nullptr;
        object->m_stored = false;
        object->m_inserted = false;
        object->m_changed = false;
    }
    for (ModelObject* object : deleted)
        touch(*object);
    scheduleChanged();
}

void ModelContext::forget(ModelObject& object)
{
    // Pointers held elsewhere (undo entries, views) stay valid.
    if (EntityState* state = stateOf(object))
        if (state->objects.find(object.m_rowId) == &object)
            m_graveyard.push_back(state->objects.take(object.m_rowId));
}
