#include "platform/store/model_context.h"

#include "platform/background_work.h"
#include "platform/log.h"
#include "platform/store/entity_state.h"
#include "platform/store/sqlite_database.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The version of the table layout this build writes; a file with a higher one
// comes from a newer build and is left alone.
constexpr int schemaVersion = 1;

// One table or index of a file's schema, as SQLite holds it until the next.
struct SchemaRow {
    bool isTable;
    QByteArrayView name;
    QByteArrayView sql; // the statement that made it
};

// Hands over every table and index of the file's schema: a plain read, which
// also reports a damaged file as it is.
std::expected<void, StoreError> readSchema(SqliteDatabase& db, const std::function<void(const SchemaRow&)>& each)
{
    auto list = db.prepare(
        QStringLiteral("SELECT type = 'table', name, sql FROM sqlite_master WHERE type IN ('table', 'index')"));
    if (!list)
        return std::unexpected(list.error());
    for (;;) {
        auto row = list->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            return {};
        each(SchemaRow{list->columnInt64(0) != 0, list->columnUtf8(1), list->columnUtf8(2)});
    }
}

qint64 rowAfter(qint64 row)
{
    return row < std::numeric_limits<qint64>::max() ? row + 1 : row;
}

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

std::expected<std::unique_ptr<ModelContext>, StoreError> ModelContext::open(const QList<StoreConfiguration>& stores)
{
    return openStores(stores, Access::readWrite);
}

std::expected<std::unique_ptr<ModelContext>, StoreError>
ModelContext::openReader(const QList<StoreConfiguration>& stores)
{
    for (const StoreConfiguration& configuration : stores)
        if (configuration.path.isEmpty())
            return std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("a store in memory")));
    return openStores(stores, Access::readOnly);
}

std::expected<std::unique_ptr<ModelContext>, StoreError>
ModelContext::openStores(const QList<StoreConfiguration>& stores, Access access)
{
    std::unique_ptr<ModelContext> context(new ModelContext);
    for (const StoreConfiguration& configuration : stores)
        if (auto opened = context->openStore(configuration, access); !opened)
            return std::unexpected(opened.error());
    return context;
}

std::optional<QList<StoreConfiguration>> ModelContext::readerConfigurations(const QString& entityName) const
{
    const EntityState* read = m_entities.value(entityName);
    if (!read || read->store->db->isInMemory())
        return std::nullopt;
    for (const EntityState* state : std::as_const(m_entities))
        if (!state->store->db->isInMemory())
            for (const EntityState* target : state->targets)
                if (target && target->store->db->isInMemory())
                    return std::nullopt;
    QList<StoreConfiguration> files;
    for (const auto& store : m_stores)
        if (!store->db->isInMemory())
            files.append(store->configuration);
    return files;
}

ModelContext::~ModelContext()
{
    // Nothing saved is lost at quit: the write in flight ends before its
    // statements and databases go.
    if (m_writing)
        m_writing->future.waitForFinished();
    // Objects go away together: none needs to unhook itself from the others.
    for (EntityState* state : std::as_const(m_entities)) {
        state->objects.forEach([](ModelObject& object) { object.m_tearingDown = true; });
        delete state;
    }
    for (auto& object : m_graveyard)
        object->m_tearingDown = true;
    for (auto& object : m_homeless)
        object->m_tearingDown = true;
}

std::expected<void, StoreError> ModelContext::openStore(const StoreConfiguration& configuration, Access access)
{
    auto db = SqliteDatabase::open(configuration.path, access == Access::readOnly
                                                           ? SqliteDatabase::OpenMode::existingOnly
                                                           : SqliteDatabase::OpenMode::createIfMissing);
    if (!db)
        return std::unexpected(db.error());
    auto store = std::make_unique<Store>(Store{configuration, std::move(*db)});
    // The reads below share one read transaction: on their own, each would
    // take and release the log's read lock again. An error closes the
    // database, which ends the transaction.
    if (auto begun = store->db->exec(QStringLiteral("BEGIN")); !begun)
        return std::unexpected(begun.error());
    if (!store->db->isInMemory()) {
        // The first read tells a file that is not a database from one that is.
        auto version = store->db->prepare(QStringLiteral("PRAGMA user_version"));
        if (!version)
            return std::unexpected(version.error());
        auto row = version->step();
        if (!row)
            return std::unexpected(row.error());
        const qint64 found = *row ? version->columnInt64(0) : 0;
        version->reset();
        if (found > schemaVersion)
            return std::unexpected(
                StoreError(StoreError::Kind::newerSchema, QStringLiteral("layout version %1").arg(found)));
    }
    // Read what is needed before writing anything, so a damaged file is
    // reported exactly as it was found. A file at this build's layout needs
    // no column looked up, and nothing added.
    const auto isAtLayout = isCurrent(*store);
    if (!isAtLayout)
        return std::unexpected(isAtLayout.error());
    const bool current = *isAtLayout;
    if (!current && access == Access::readOnly)
        return std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("not at this build's layout")));
    StoredSchema schema;
    QHash<QString, QSet<QString>> existing;
    if (!current) {
        auto stored = storedSchema(*store);
        if (!stored)
            return std::unexpected(stored.error());
        schema = std::move(*stored);
        existing = existingColumns(*store, schema);
    }
    for (const EntityDescription* description : configuration.entities) {
        auto* state = new EntityState;
        state->description = description;
        state->store = store.get();
        state->clearReference.resize(size_t(description->toOnes().size()));
        state->referrers.resize(size_t(description->toOnes().size()));
        state->selectColumns = description->layout().selectColumns;
        const qsizetype inverses = description->inverses().size();
        state->unloadedInverses = inverses >= 64 ? ~quint64(0) : (quint64(1) << inverses) - 1;
        m_entities.insert(description->name(), state);
    }
    // A file at this build's layout reads its next rows on its first write;
    // one that is about to change reads them first.
    if (!current) {
        if (auto found = findNextRows(*store, &existing); !found)
            return std::unexpected(found.error());
        store->nextRowsRead = true;
    }
    if (auto ended = store->db->exec(QStringLiteral("COMMIT")); !ended)
        return std::unexpected(ended.error());
    if (!store->db->isInMemory() && access == Access::readWrite) {
        // A process killed mid-save leaves the last committed state behind.
        if (auto wal = store->db->exec(QStringLiteral("PRAGMA journal_mode=WAL")); !wal)
            return std::unexpected(wal.error());
        if (auto sync = store->db->exec(QStringLiteral("PRAGMA synchronous=FULL")); !sync)
            return std::unexpected(sync.error());
        // The log is kept when the store closes (see SqliteDatabase::open), so
        // without a limit every later open would read it whole again to
        // recover it, however long ago it was written back. With one, a close
        // that wrote it back leaves it empty.
        if (auto limit = store->db->exec(QStringLiteral("PRAGMA journal_size_limit=4194304")); !limit)
            return std::unexpected(limit.error());
    }
    if (!current)
        if (auto migrated = addMissingTables(*store, existing, schema.indexes); !migrated)
            return std::unexpected(migrated.error());
    m_stores.push_back(std::move(store));
    // A to-one may point into a store opened before or after its own.
    for (EntityState* state : std::as_const(m_entities)) {
        state->targets.clear();
        state->targetInverses.clear();
        for (const ToOneDescription& toOne : state->description->toOnes()) {
            EntityState* target = m_entities.value(toOne.targetEntity);
            const InverseDescription* inverse = target ? target->description->inverse(toOne.inverseName) : nullptr;
            state->targets.push_back(target);
            state->targetInverses.push_back(inverse ? inverse - target->description->inverses().data() : -1);
        }
    }
    return {};
}

std::expected<ModelContext::StoredSchema, StoreError> ModelContext::storedSchema(Store& store)
{
    StoredSchema schema;
    auto read = readSchema(*store.db, [&schema](const SchemaRow& row) {
        if (row.isTable)
            schema.tables.insert(QString::fromUtf8(row.name), QString::fromUtf8(row.sql));
        else
            schema.indexes.insert(QString::fromUtf8(row.name));
    });
    if (!read)
        return std::unexpected(read.error());
    return schema;
}

std::expected<bool, StoreError> ModelContext::isCurrent(Store& store)
{
    const auto& entities = store.configuration.entities;
    qsizetype indexes = 0;
    for (const EntityDescription* description : entities)
        indexes += description->layout().indexes.size();
    // Judged from the rows as SQLite hands them over: an open of a file at
    // this build's layout keeps none of them. SQLite keeps the statement that
    // made a table, with any column added since appended: the same text means
    // exactly the layout's columns. Names are unique in a schema, so counting
    // the matches finds every one.
    qsizetype tablesFound = 0, indexesFound = 0;
    auto read = readSchema(*store.db, [&](const SchemaRow& row) {
        const QLatin1StringView name(row.name.data(), row.name.size());
        if (row.isTable) {
            const QLatin1StringView sql(row.sql.data(), row.sql.size());
            tablesFound += std::ranges::count_if(entities, [&](const EntityDescription* description) {
                return description->name() == name && description->layout().createTable == sql;
            });
            return;
        }
        for (const EntityDescription* description : entities)
            indexesFound += std::ranges::count_if(description->layout().indexes,
                                                  [&](const TableLayout::Index& index) { return index.name == name; });
    });
    if (!read)
        return std::unexpected(read.error());
    return tablesFound == entities.size() && indexesFound == indexes;
}

QHash<QString, QSet<QString>> ModelContext::existingColumns(Store& store, const StoredSchema& schema)
{
    QHash<QString, QSet<QString>> columns;
    for (const EntityDescription* description : store.configuration.entities) {
        QSet<QString>& present = columns[description->name()];
        const auto stored = schema.tables.constFind(description->name());
        if (stored == schema.tables.cend())
            continue;
        present.insert(QStringLiteral("rowid"));
        const TableLayout& layout = description->layout();
        // A table made by this layout holds exactly its columns: SQLite keeps
        // the statement that made it, with any column added since appended.
        if (*stored == layout.createTable) {
            for (const TableLayout::Column& column : layout.columns)
                present.insert(column.name);
            continue;
        }
        // Otherwise each column is looked up in the schema SQLite has parsed
        // by now: asking for a table's columns by statement parses one more
        // statement per table.
        const QByteArray table = description->name().toUtf8();
        for (const TableLayout::Column& column : layout.columns)
            if (sqlite3_table_column_metadata(store.db->handle(), "main", table.constData(),
                                              column.name.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr,
                                              nullptr) == SQLITE_OK)
                present.insert(column.name);
    }
    return columns;
}

std::expected<void, StoreError> ModelContext::findNextRows(Store& store, const QHash<QString, QSet<QString>>* existing)
{
    // One statement for every stored type, each row naming its type by its
    // place in the configuration.
    QStringList parts;
    const auto& entities = store.configuration.entities;
    for (qsizetype i = 0; i < entities.size(); ++i)
        if (!existing || !existing->value(entities[i]->name()).isEmpty()) // a new type has nothing stored yet
            parts << QStringLiteral("SELECT %1, max(rowid) FROM %2").arg(i).arg(sqlIdentifier(entities[i]->name()));
    if (parts.isEmpty())
        return {};
    auto last = store.db->prepare(parts.join(QStringLiteral(" UNION ALL ")));
    if (!last)
        return std::unexpected(last.error());
    for (;;) {
        auto row = last->step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            break;
        if (!last->columnIsNull(1))
            m_entities.value(entities[last->columnInt64(0)]->name())->nextRowId = rowAfter(last->columnInt64(1));
    }
    return {};
}

std::expected<void, StoreError> ModelContext::readNextRows(Store& store)
{
    if (!store.nextRowsRead) {
        store.nextRowsRead = true;
        if (auto found = findNextRows(store, nullptr); !found) {
            qCCritical(lcStore, "Could not read the store's last rows: %s", qPrintable(found.error().message()));
            store.unreadable = found.error();
            for (EntityState* state : std::as_const(m_entities))
                if (state->store == &store)
                    state->objects.forEach([state](ModelObject& object) {
                        state->nextRowId = std::max(state->nextRowId, rowAfter(object.m_rowId));
                    });
        }
    }
    if (store.unreadable)
        return std::unexpected(*store.unreadable);
    return {};
}

std::expected<void, StoreError> ModelContext::readNextRows()
{
    for (auto& store : m_stores)
        if (auto read = readNextRows(*store); !read)
            return read;
    return {};
}

std::expected<void, StoreError> ModelContext::addMissingTables(Store& store,
                                                               const QHash<QString, QSet<QString>>& existing,
                                                               const QSet<QString>& indexes)
{
    QStringList statements;
    for (const EntityDescription* description : store.configuration.entities) {
        const QSet<QString>& present = existing.value(description->name());
        const TableLayout& layout = description->layout();
        if (present.isEmpty()) {
            statements << layout.createTable;
        } else {
            // A type that gained attributes gets their columns; older rows read them as absent.
            for (const TableLayout::Column& column : layout.columns)
                if (!present.contains(column.name))
                    statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                      .arg(sqlIdentifier(description->name()), sqlIdentifier(column.name),
                                           column.sqlType);
        }
        for (const TableLayout::Index& index : layout.indexes)
            if (!indexes.contains(index.name))
                statements << index.create;
    }
    if (statements.isEmpty())
        return {};
    statements << QStringLiteral("PRAGMA user_version=%1").arg(schemaVersion);
    SqliteDatabase& db = *store.db;
    if (auto begun = db.exec(QStringLiteral("BEGIN IMMEDIATE")); !begun)
        return std::unexpected(begun.error());
    for (const QString& statement : statements) {
        if (auto done = db.exec(statement); !done) {
            (void)db.exec(QStringLiteral("ROLLBACK"));
            return std::unexpected(done.error());
        }
    }
    if (auto committed = db.exec(QStringLiteral("COMMIT")); !committed) {
        (void)db.exec(QStringLiteral("ROLLBACK"));
        return std::unexpected(committed.error());
    }
    return {};
}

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
    object->m_context = this;
    object->m_inserted = true;
    m_inserted.push_back(object.get());
    if (EntityState* state = stateOf(*object)) {
        // A store that cannot read its last rows refuses the save that would
        // write this one; until then the object needs a number all the same.
        (void)readNextRows(*state->store);
        object->m_rowId = state->nextRowId;
        state->nextRowId = rowAfter(state->nextRowId);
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
    return !m_inserted.empty() || !m_changed.empty() || !m_deleted.empty();
}

bool ModelContext::hasChanges(const EntityDescription& entity) const
{
    const auto ofType = [&entity](const ModelObject* object) { return &object->entity() == &entity; };
    return std::ranges::any_of(m_inserted, ofType) || std::ranges::any_of(m_changed, ofType) ||
           std::ranges::any_of(m_deleted, ofType);
}

namespace {

// The row a reference column holds: none when the target is gone or elsewhere.
QVariant referenceValue(const ModelObject* target, const ModelContext* context)
{
    if (!target || target->isDeleted() || target->modelContext() != context)
        return {};
    return QVariant(target->persistentId());
}

} // namespace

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
            out.push_back(referenceValue(r.get(object), this));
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

std::expected<void, StoreError> ModelContext::rollback()
{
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
    scheduleChanged();
    return {};
}

std::expected<std::shared_ptr<ModelObject>, StoreError>
ModelContext::storedCopy(EntityState& state, const ModelObject& object, std::vector<qint64>& references)
{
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
    for (const AttributeDescription& attribute : description.attributes())
        if (attribute.write(object) != attribute.write(**stored))
            changed.append(attribute.name);
    const auto& toOnes = description.toOnes();
    for (qsizetype r = 0; r < toOnes.size(); ++r) {
        const QVariant now = referenceValue(toOnes[r].get(object), this);
        const qint64 before = references[size_t(r)];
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
        if (current)
            if (const InverseDescription* inverse = current->entity().inverse(toOnes[r].inverseName))
                inverse->detachRaw(*current, object);
        toOnes[r].setRaw(object, target);
        if (target)
            attach(*target, state->targetInverses[size_t(r)], object);
    }
    return {};
}
