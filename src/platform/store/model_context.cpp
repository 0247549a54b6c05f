#include "platform/store/model_context.h"

#include "platform/log.h"
#include "platform/store/entity_state.h"
#include "platform/store/sqlite_database.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>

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
            m_entities.value(entities[last->columnInt64(0)]->name())->nextRowId =
                EntityState::rowAfter(last->columnInt64(1));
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
                        state->nextRowId = std::max(state->nextRowId, EntityState::rowAfter(object.m_rowId));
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

#include "moc_model_context.cpp"
