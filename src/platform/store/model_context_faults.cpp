// The half of ModelContext that reads: objects made from their rows on first
// use, relationship lists loaded on first access, and fetches answered by
// SQLite and corrected for what memory knows better.

#include "platform/log.h"
#include "platform/store/entity_state.h"
#include "platform/store/model_context.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The fetch statements one type keeps at most; past them it starts afresh.
constexpr std::size_t keptSelects = 32;

// The statement for `sql` over the type's store: the one an earlier read of
// the same SQL kept, taken out while it runs so that a read that building an
// object starts prepares its own, or a new one.
std::expected<SqliteStatement, StoreError> takeSelect(EntityState& state, const QString& sql)
{
    if (const auto kept = state.selects.find(sql); kept != state.selects.end()) {
        SqliteStatement select = std::move(kept->second);
        state.selects.erase(kept);
        return select;
    }
    return state.store->db->prepare(sql);
}

// Keeps the statement of a read that went through, for the next read of the
// same SQL: a view or a route that asks the same on every turn or request
// prepares it once.
void keepSelect(EntityState& state, QString sql, SqliteStatement select)
{
    select.reset();
    if (state.selects.size() >= keptSelects)
        state.selects.clear();
    state.selects.emplace(std::move(sql), std::move(select));
}

// The objects' row numbers as one JSON list, for `json_each` to walk.
QVariant rowList(const std::vector<ModelObject*>& objects)
{
    QByteArray rows = "[";
    for (const ModelObject* object : objects)
        rows += QByteArray::number(object->persistentId()) + ',';
    if (objects.empty())
        rows += ']';
    else
        rows.back() = ']';
    return QVariant(QString::fromLatin1(rows));
}

} // namespace

std::expected<SqliteStatement*, StoreError>
ModelContext::prepared(EntityState& state, std::optional<SqliteStatement>& slot, const std::function<QString()>& sql)
{
    if (!slot) {
        auto made = state.store->db->prepare(sql());
        if (!made)
            return std::unexpected(made.error());
        slot.emplace(std::move(*made));
    }
    return &*slot;
}

std::shared_ptr<ModelObject> ModelContext::build(EntityState& state, const SqliteStatement& statement,
                                                 std::vector<qint64>& references)
{
    const EntityDescription& description = *state.description;
    std::shared_ptr<ModelObject> object = description.makeForLoading();
    object->m_context = this;
    object->m_stored = true;
    object->m_rowId = statement.columnInt64(0);
    object->m_unloadedInverses = state.unloadedInverses;
    const auto& attributes = description.attributes();
    for (qsizetype i = 0; i < attributes.size(); ++i)
        if (!statement.columnIsNull(int(i) + 1))
            attributes[i].read(*object, statement, int(i) + 1);
    const int firstReference = int(attributes.size()) + 1;
    references.resize(size_t(description.toOnes().size()));
    for (size_t r = 0; r < references.size(); ++r)
        references[r] =
            statement.columnIsNull(firstReference + int(r)) ? 0 : statement.columnInt64(firstReference + int(r));
    return object;
}

std::expected<void, StoreError> ModelContext::resolve(EntityState& state, ModelObject& object,
                                                      const std::vector<qint64>& references)
{
    const auto& toOnes = state.description->toOnes();
    for (qsizetype r = 0; r < toOnes.size(); ++r) {
        EntityState* target = state.targets[size_t(r)];
        if (!target || references[size_t(r)] == 0)
            continue;
        // A row that is gone reads as none.
        auto found = fault(*target, references[size_t(r)]);
        if (!found)
            return std::unexpected(found.error());
        if (!*found)
            continue;
        toOnes[r].setRaw(object, *found);
        attach(**found, state.targetInverses[size_t(r)], object);
    }
    return {};
}

std::expected<ModelObject*, StoreError> ModelContext::fault(EntityState& state, qint64 row)
{
    if (ModelObject* found = state.objects.find(row))
        return found;
    auto select = prepared(state, state.fault, [&] {
        return QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
            .arg(state.selectColumns, sqlIdentifier(state.description->name()));
    });
    if (!select)
        return std::unexpected(select.error());
    (*select)->bind(1, QVariant(row));
    auto step = (*select)->step();
    if (!step)
        return std::unexpected(step.error());
    if (!*step) {
        (*select)->reset();
        return nullptr;
    }
    std::vector<qint64> references;
    std::shared_ptr<ModelObject> object = build(state, **select, references);
    // Done with the row before its targets are read: they may be of the same type.
    (*select)->reset();
    state.objects.slot(row) = object;
    if (auto resolved = resolve(state, *object, references); !resolved)
        return std::unexpected(resolved.error());
    return object.get();
}

std::expected<void, StoreError> ModelContext::readRows(EntityState& state, SqliteStatement& statement,
                                                       const std::function<void(ModelObject*)>& each)
{
    std::vector<qint64> references;
    for (;;) {
        auto step = statement.step();
        if (!step)
            return std::unexpected(step.error());
        if (!*step)
            break;
        std::shared_ptr<ModelObject>& slot = state.objects.slot(statement.columnInt64(0));
        if (slot) {
            each(slot.get());
            continue;
        }
        // Taken before resolving: a to-one of the same type may add to the map.
        std::shared_ptr<ModelObject> object = build(state, statement, references);
        slot = object;
        if (auto resolved = resolve(state, *object, references); !resolved) {
            statement.reset();
            return std::unexpected(resolved.error());
        }
        each(object.get());
    }
    // No read transaction stays open between calls: another context's save is
    // what the next fault sees.
    statement.reset();
    return {};
}

void ModelContext::attach(ModelObject& parent, qsizetype inverseIndex, ModelObject& child)
{
    // A list still in the store finds the child when it loads.
    if (inverseIndex >= 0 && !(parent.m_unloadedInverses & (quint64(1) << inverseIndex)))
        parent.entity().inverses()[inverseIndex].attachRaw(parent, child);
}

QList<ModelObject*> ModelContext::childrenOf(ModelObject& parent, qsizetype index)
{
    loadInverse(parent, index);
    return parent.entity().inverses()[index].children(parent);
}

std::optional<ModelContext::InverseSource> ModelContext::inverseSource(const ModelObject& parent, qsizetype index) const
{
    const InverseDescription& inverse = parent.entity().inverses()[index];
    EntityState* source = m_entities.value(inverse.sourceEntity);
    if (parent.m_context != this || !parent.m_stored || !source)
        return std::nullopt;
    const auto& toOnes = source->description->toOnes();
    const qsizetype slot = std::ranges::find(toOnes, inverse.toOneName, &ToOneDescription::name) - toOnes.begin();
    if (slot >= toOnes.size())
        return std::nullopt;
    return InverseSource{source, slot};
}

void ModelContext::settleInverse(ModelObject& parent, qsizetype index, const InverseSource& source,
                                 const QList<ModelObject*>& stored)
{
    const InverseDescription& inverse = parent.entity().inverses()[index];
    const ToOneDescription& toOne = source.state->description->toOnes()[source.slot];
    // Memory has the last word on where each child points. Rows read from
    // the store are distinct; only children already in the list and unsaved
    // ones can come twice.
    QList<ModelObject*> children;
    const QList<ModelObject*> present = inverse.children(parent);
    QSet<ModelObject*> seen(present.begin(), present.end());
    for (ModelObject* child : stored)
        if (toOne.get(*child) == &parent && (seen.isEmpty() || !seen.contains(child)))
            children.append(child);
    // Unsaved children that point here, deleted ones too: they stay in their
    // relationships until the save.
    for (const auto* pending : {&m_inserted, &m_changed, &m_deleted})
        for (ModelObject* child : *pending)
            if (&child->entity() == source.state->description && toOne.get(*child) == &parent &&
                !seen.contains(child) && !children.contains(child)) {
                seen.insert(child);
                children.append(child);
            }
    parent.m_unloadedInverses &= ~(quint64(1) << index);
    for (ModelObject* child : children)
        inverse.attachRaw(parent, *child);
}

void ModelContext::loadInverse(ModelObject& parent, qsizetype index)
{
    const quint64 bit = quint64(1) << index;
    if (!(parent.m_unloadedInverses & bit))
        return;
    const std::optional<InverseSource> source = inverseSource(parent, index);
    if (!source) {
        parent.m_unloadedInverses &= ~bit;
        return;
    }
    EntityState& state = *source->state;
    auto select = prepared(state, state.referrers[size_t(source->slot)], [&] {
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 ORDER BY rowid")
            .arg(state.selectColumns, sqlIdentifier(state.description->name()),
                 sqlIdentifier(state.description->toOnes()[source->slot].name));
    });
    // The list stays unloaded while its rows are read, so nothing joins it twice.
    QList<ModelObject*> stored;
    std::expected<void, StoreError> read = select ? std::expected<void, StoreError>() : std::unexpected(select.error());
    if (read) {
        (*select)->bind(1, QVariant(parent.m_rowId));
        read = readRows(state, **select, [&stored](ModelObject* child) { stored.append(child); });
    }
    if (!read) {
        qCWarning(lcStore) << "could not load" << parent.entity().inverses()[index].name << "of"
                           << parent.entity().name() << read.error().message();
        return;
    }
    settleInverse(parent, index, *source, stored);
}

std::expected<void, StoreError> ModelContext::loadRelationships(const QList<ModelObject*>& parents,
                                                                const QString& inverseName) const
{
    if (parents.isEmpty())
        return {};
    const EntityDescription& entity = parents.constFirst()->entity();
    const qsizetype index =
        std::ranges::find(entity.inverses(), inverseName, &InverseDescription::name) - entity.inverses().begin();
    if (index >= entity.inverses().size())
        return std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("no relationship ") + inverseName));
    const quint64 bit = quint64(1) << index;
    std::optional<InverseSource> source;
    std::vector<ModelObject*> waiting;
    for (ModelObject* parent : parents) {
        if (&parent->entity() != &entity || !(parent->m_unloadedInverses & bit))
            continue;
        const std::optional<InverseSource> from = inverseSource(*parent, index);
        if (!from)
            self().loadInverse(*parent, index); // nothing stored to read
        else {
            source = from;
            waiting.push_back(parent);
        }
    }
    if (!source)
        return {};
    // In row order, each parent once however often it was given.
    std::ranges::sort(waiting, [](const ModelObject* a, const ModelObject* b) { return a->m_rowId < b->m_rowId; });
    waiting.erase(std::ranges::unique(waiting).begin(), waiting.end());
    EntityState& state = *source->state;
    const ToOneDescription& toOne = state.description->toOnes()[source->slot];
    // The parents' rows go in as one bound JSON list, in row order, which
    // SQLite walks looking each up in the to-one's index: an IN over the list
    // would first copy it into a temporary index.
    auto select = state.store->db->prepare(
        QStringLiteral("SELECT %1 FROM (SELECT value AS parentRow FROM json_each(?1)) CROSS JOIN %2 ON %3 = parentRow")
            .arg(state.selectColumns, sqlIdentifier(state.description->name()), sqlIdentifier(toOne.name)));
    if (!select)
        return std::unexpected(select.error());
    select->bind(1, rowList(waiting));
    // Grouped by the parent each row points at in memory, which is the stored
    // one but for unsaved moves; settling drops the children memory moved away.
    // Within a parent, children go in row order.
    using Row = std::pair<const ModelObject*, ModelObject*>;
    std::vector<Row> stored;
    auto read = self().readRows(state, *select, [&](ModelObject* child) {
        if (const ModelObject* parent = toOne.get(*child))
            stored.emplace_back(parent, child);
    });
    if (!read)
        return std::unexpected(read.error());
    std::ranges::sort(stored, [](const Row& a, const Row& b) {
        return a.first != b.first ? std::less{}(a.first, b.first) : a.second->m_rowId < b.second->m_rowId;
    });
    for (ModelObject* parent : std::as_const(waiting)) {
        const auto [first, last] = std::ranges::equal_range(stored, parent, std::less{}, &Row::first);
        QList<ModelObject*> children;
        children.reserve(last - first);
        for (auto row = first; row != last; ++row)
            children.append(row->second);
        self().settleInverse(*parent, index, *source, children);
    }
    return {};
}

std::expected<QList<ModelObject*>, StoreError> ModelContext::fetchStoredObjects(const EntityDescription& entity,
                                                                                const QString& rowsSql,
                                                                                const QVariantList& values) const
{
    EntityState* state = m_entities.value(entity.name());
    if (!state)
        return std::unexpected(StoreError(StoreError::Kind::unknownEntity, entity.name()));
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3) ORDER BY rowid")
                      .arg(state->selectColumns, sqlIdentifier(entity.name()), rowsSql);
    auto select = takeSelect(*state, sql);
    if (!select)
        return std::unexpected(select.error());
    if (!select->isReadOnly())
        return std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("a query that writes")));
    for (qsizetype i = 0; i < values.size(); ++i)
        select->bind(int(i) + 1, values[i]);
    QList<ModelObject*> out;
    auto read = self().readRows(*state, *select, [&out](ModelObject* object) { out.append(object); });
    if (!read)
        return std::unexpected(read.error());
    keepSelect(*state, std::move(sql), *std::move(select));
    return out;
}

std::vector<ModelObject*> ModelContext::pendingStored(const EntityState& state) const
{
    std::vector<ModelObject*> out;
    for (const auto* pending : {&m_changed, &m_deleted})
        for (ModelObject* object : *pending)
            if (object->m_stored && &object->entity() == state.description)
                out.push_back(object);
    return out;
}

std::vector<ModelObject*> ModelContext::pendingLive(const EntityState& state) const
{
    std::vector<ModelObject*> out;
    for (const auto* pending : {&m_inserted, &m_changed})
        for (ModelObject* object : *pending)
            if (!object->m_deleted && &object->entity() == state.description)
                out.push_back(object);
    return out;
}

std::expected<QList<ModelObject*>, StoreError> ModelContext::fetchObjects(const EntityDescription& entity,
                                                                          const StoreRequest& request) const
{
    EntityState* state = m_entities.value(entity.name());
    if (!state)
        return std::unexpected(StoreError(StoreError::Kind::unknownEntity, entity.name()));
    QVariantList bindings;
    auto clauses = request.sql(entity, bindings);
    if (!clauses)
        return std::unexpected(clauses.error());
    const std::vector<ModelObject*> stored = pendingStored(*state);
    const std::vector<ModelObject*> live = pendingLive(*state);
    QString sql =
        QStringLiteral("SELECT %1 FROM %2%3").arg(state->selectColumns, sqlIdentifier(entity.name()), *clauses);
    if (request.limit) {
        // Each row that memory knows better can hold back one row the answer
        // needs; an inserted object's row is there while a background save runs.
        bindings.append(QVariant(qint64(*request.limit) + qint64(stored.size() + live.size())));
        sql += QStringLiteral(" LIMIT ?%1").arg(bindings.size());
    }
    auto select = takeSelect(*state, sql);
    if (!select)
        return std::unexpected(select.error());
    for (qsizetype i = 0; i < bindings.size(); ++i)
        select->bind(int(i) + 1, bindings[i]);
    QList<ModelObject*> out;
    const bool corrected = !stored.empty() || !live.empty();
    auto read = self().readRows(*state, *select, [&out](ModelObject* object) {
        if (!object->m_changed && !object->m_deleted && !object->m_inserted)
            out.append(object);
    });
    if (!read)
        return std::unexpected(read.error());
    keepSelect(*state, std::move(sql), *std::move(select));
    if (corrected) {
        for (ModelObject* object : live)
            if (request.matches(*object))
                out.append(object);
        request.order(out);
    }
    if (request.limit && out.size() > *request.limit)
        out.resize(std::max<qsizetype>(*request.limit, 0));
    return out;
}

std::expected<void, StoreError>
ModelContext::readStored(const QString& entityName, const QString& sql, const QVariantList& values,
                         const std::function<void(const SqliteStatement&)>& eachRow) const
{
    EntityState* state = m_entities.value(entityName);
    if (!state)
        return std::unexpected(StoreError(StoreError::Kind::unknownEntity, entityName));
    auto statement = takeSelect(*state, sql);
    if (!statement)
        return std::unexpected(statement.error());
    if (!statement->isReadOnly())
        return std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("a query that writes")));
    for (qsizetype i = 0; i < values.size(); ++i)
        statement->bind(int(i) + 1, values[i]);
    for (;;) {
        auto row = statement->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            break;
        eachRow(*statement);
    }
    keepSelect(*state, sql, *std::move(statement));
    return {};
}

std::expected<qsizetype, StoreError> ModelContext::countObjects(const EntityDescription& entity,
                                                                const StoreRequest& request) const
{
    EntityState* state = m_entities.value(entity.name());
    if (!state)
        return std::unexpected(StoreError(StoreError::Kind::unknownEntity, entity.name()));
    QVariantList bindings;
    QString where;
    if (request.predicate) {
        auto condition = request.predicate->sql(entity, bindings);
        if (!condition)
            return std::unexpected(condition.error());
        where = *condition;
    }
    // Rows of objects that memory knows better count as memory says; an
    // inserted object's row is there while a background save writes it. The
    // save writes on this connection, so both counts are one statement: one
    // step sees the rows at one point of that write.
    std::vector<ModelObject*> known;
    for (const auto* pending : {&m_inserted, &m_changed, &m_deleted})
        for (ModelObject* object : *pending)
            if (&object->entity() == state->description)
                known.push_back(object);
    const QString table = sqlIdentifier(entity.name());
    QString sql = QStringLiteral("SELECT (SELECT count(*) FROM %1%2)")
                      .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    if (!known.empty()) {
        bindings.append(rowList(known));
        sql += QStringLiteral(" - (SELECT count(*) FROM %1 WHERE rowid IN (SELECT value FROM json_each(?%2))%3)")
                   .arg(table)
                   .arg(bindings.size())
                   .arg(where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(where));
    }
    auto counted = state->store->db->prepare(sql);
    if (!counted)
        return std::unexpected(counted.error());
    for (qsizetype i = 0; i < bindings.size(); ++i)
        counted->bind(int(i) + 1, bindings[i]);
    auto step = counted->step();
    if (!step)
        return std::unexpected(step.error());
    qsizetype total = *step ? qsizetype(counted->columnInt64(0)) : 0;
    counted->reset();
    for (ModelObject* object : pendingLive(*state))
        if (request.matches(*object))
            ++total;
    return total;
}
