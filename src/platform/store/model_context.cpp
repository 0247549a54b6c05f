#include "platform/store/model_context.h"

#include "platform/store/sqlite_database.h"

#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The version of the table layout this build writes; a file with a higher one
// comes from a newer build and is left alone.
constexpr int schemaVersion = 1;

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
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

struct ModelContext::Store {
    StoreConfiguration configuration;
    std::unique_ptr<SqliteDatabase> db;
};

struct EntityState {
    const EntityDescription* description = nullptr;
    ModelContext::Store* store = nullptr;
    // Ascending row numbers: stored rows load in order and new rows take ever
    // higher numbers, so a row is found by binary search.
    std::vector<std::shared_ptr<ModelObject>> objects;
    // Stops at the largest row number: a store whose rows reach it (only
    // another program writes such rows) refuses new ones instead of wrapping
    // around to numbers below the rest.
    qint64 nextRowId = 1;
    std::optional<SqliteStatement> insert;
    std::optional<SqliteStatement> update;
    std::optional<SqliteStatement> remove;
    std::optional<SqliteStatement> reread;
    // One per to-one, in the description's order.
    std::vector<std::optional<SqliteStatement>> clearReference;
};

std::expected<std::unique_ptr<ModelContext>, StoreError> ModelContext::open(const QList<StoreConfiguration>& stores)
{
    std::unique_ptr<ModelContext> context(new ModelContext);
    for (const StoreConfiguration& configuration : stores) {
        if (auto opened = context->openStore(configuration); !opened)
            return std::unexpected(opened.error());
    }
    return context;
}

ModelContext::~ModelContext()
{
    // Objects go away together: none needs to unhook itself from the others.
    for (EntityState* state : std::as_const(entities_)) {
        for (auto& object : state->objects)
            object->tearingDown_ = true;
        delete state;
    }
    for (auto& object : graveyard_)
        object->tearingDown_ = true;
    for (auto& object : homeless_)
        object->tearingDown_ = true;
}

std::expected<void, StoreError> ModelContext::openStore(const StoreConfiguration& configuration)
{
    auto db = SqliteDatabase::open(configuration.path, SqliteDatabase::OpenMode::createIfMissing);
    if (!db)
        return std::unexpected(db.error());
    auto store = std::make_unique<Store>(Store{configuration, std::move(*db)});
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
    // Read everything before writing anything, so a damaged file is reported
    // exactly as it was found.
    auto existing = existingColumns(*store);
    if (!existing)
        return std::unexpected(existing.error());
    for (const EntityDescription* description : configuration.entities) {
        auto* state = new EntityState;
        state->description = description;
        state->store = store.get();
        state->clearReference.resize(size_t(description->toOnes().size()));
        entities_.insert(description->name(), state);
    }
    if (auto loaded = load(*store, *existing); !loaded)
        return std::unexpected(loaded.error());
    if (!store->db->isInMemory()) {
        // A process killed mid-save leaves the last committed state behind.
        if (auto wal = store->db->exec(QStringLiteral("PRAGMA journal_mode=WAL")); !wal)
            return std::unexpected(wal.error());
        if (auto sync = store->db->exec(QStringLiteral("PRAGMA synchronous=FULL")); !sync)
            return std::unexpected(sync.error());
    }
    if (auto migrated = addMissingTables(*store, *existing); !migrated)
        return std::unexpected(migrated.error());
    stores_.push_back(std::move(store));
    return {};
}

std::expected<QHash<QString, QSet<QString>>, StoreError> ModelContext::existingColumns(Store& store)
{
    QHash<QString, QSet<QString>> columns;
    for (const EntityDescription* description : store.configuration.entities) {
        auto info = store.db->prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(description->name())));
        if (!info)
            return std::unexpected(info.error());
        QSet<QString>& names = columns[description->name()];
        for (;;) {
            auto row = info->step();
            if (!row)
                return std::unexpected(row.error());
            if (!*row)
                break;
            names.insert(info->column(1).toString());
        }
    }
    return columns;
}

std::expected<void, StoreError> ModelContext::addMissingTables(Store& store,
                                                               const QHash<QString, QSet<QString>>& existing)
{
    QStringList statements;
    for (const EntityDescription* description : store.configuration.entities) {
        const QSet<QString>& present = existing.value(description->name());
        QList<QPair<QString, QString>> columns;
        for (const auto& a : description->attributes())
            columns.append({a.name, a.sqlType});
        for (const auto& r : description->toOnes())
            columns.append({r.name, QStringLiteral("INTEGER")});
        if (present.isEmpty()) {
            QStringList definitions{QStringLiteral("rowid INTEGER PRIMARY KEY")};
            for (const auto& [name, type] : columns)
                definitions << quoted(name) + QLatin1Char(' ') + type;
            statements << QStringLiteral("CREATE TABLE %1 (%2)")
                              .arg(quoted(description->name()), definitions.join(QStringLiteral(", ")));
            continue;
        }
        // A type that gained attributes gets their columns; older rows read them as absent.
        for (const auto& [name, type] : columns)
            if (!present.contains(name))
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(quoted(description->name()), quoted(name), type);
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

std::expected<void, StoreError> ModelContext::load(Store& store, const QHash<QString, QSet<QString>>& existing)
{
    SqliteDatabase& db = *store.db;
    if (auto begun = db.exec(QStringLiteral("BEGIN")); !begun)
        return std::unexpected(begun.error());
    std::vector<std::pair<EntityState*, std::vector<std::vector<qint64>>>> pending;
    for (const EntityDescription* description : store.configuration.entities) {
        EntityState* state = entities_.value(description->name());
        const QSet<QString>& present = existing.value(description->name());
        if (present.isEmpty())
            continue; // a new type: nothing stored yet
        QStringList columns{QStringLiteral("rowid")};
        for (const QString& name : columnNames(*description))
            columns << (present.contains(name) ? quoted(name) : QStringLiteral("NULL"));
        auto select = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                     .arg(columns.join(QStringLiteral(", ")), quoted(description->name())));
        if (!select) {
            (void)db.exec(QStringLiteral("ROLLBACK"));
            return std::unexpected(select.error());
        }
        const auto& attributes = description->attributes();
        const qsizetype referenceCount = description->toOnes().size();
        std::vector<std::vector<qint64>> references(static_cast<size_t>(referenceCount));
        for (;;) {
            auto row = select->step();
            if (!row) {
                (void)db.exec(QStringLiteral("ROLLBACK"));
                return std::unexpected(row.error());
            }
            if (!*row)
                break;
            std::shared_ptr<ModelObject> object = description->makeForLoading();
            object->context_ = this;
            object->stored_ = true;
            object->rowId_ = select->columnInt64(0);
            for (qsizetype i = 0; i < attributes.size(); ++i) {
                if (!select->columnIsNull(int(i) + 1))
                    attributes[i].read(*object, select->column(int(i) + 1));
            }
            for (qsizetype r = 0; r < referenceCount; ++r) {
                const int column = int(1 + attributes.size() + r);
                references[size_t(r)].push_back(select->columnIsNull(column) ? 0 : select->columnInt64(column));
            }
            state->nextRowId = std::max(state->nextRowId, rowAfter(object->rowId_));
            state->objects.push_back(std::move(object));
        }
        pending.emplace_back(state, std::move(references));
    }
    (void)db.exec(QStringLiteral("COMMIT"));
    for (auto& [state, references] : pending)
        resolveReferences(*state, references);
    return {};
}

void ModelContext::resolveReferences(EntityState& state, const std::vector<std::vector<qint64>>& references)
{
    const auto& toOnes = state.description->toOnes();
    for (qsizetype r = 0; r < toOnes.size(); ++r) {
        const ToOneDescription& toOne = toOnes[r];
        EntityState* target = entities_.value(toOne.targetEntity);
        if (!target)
            continue;
        const InverseDescription* inverse = target->description->inverse(toOne.inverseName);
        const auto& rows = references[size_t(r)];
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == 0)
                continue;
            auto found = std::lower_bound(target->objects.begin(), target->objects.end(), rows[i],
                                          [](const auto& object, qint64 row) { return object->rowId_ < row; });
            if (found == target->objects.end() || (*found)->rowId_ != rows[i])
                continue;
            ModelObject& child = *state.objects[i];
            toOne.setRaw(child, found->get());
            if (inverse)
                inverse->attachRaw(**found, child);
        }
    }
}

bool ModelContext::hasEntity(const QString& entityName) const
{
    return entities_.contains(entityName);
}

bool ModelContext::isInMemory(const QString& entityName) const
{
    EntityState* state = entities_.value(entityName);
    return state && state->store->db->isInMemory();
}

EntityState* ModelContext::stateOf(const ModelObject& object) const
{
    return entities_.value(object.entity().name());
}

std::expected<QList<ModelObject*>, StoreError> ModelContext::objectsOf(const EntityDescription& description) const
{
    EntityState* state = entities_.value(description.name());
    if (!state)
        return std::unexpected(StoreError(StoreError::Kind::unknownEntity, description.name()));
    QList<ModelObject*> out;
    out.reserve(qsizetype(state->objects.size()));
    for (const auto& object : state->objects)
        if (!object->deleted_)
            out.append(object.get());
    return out;
}

void ModelContext::insertObject(const std::shared_ptr<ModelObject>& object)
{
    if (!object || object->context_ == this)
        return;
    Q_ASSERT(!object->context_);
    object->context_ = this;
    object->inserted_ = true;
    inserted_.push_back(object.get());
    if (EntityState* state = stateOf(*object)) {
        object->rowId_ = state->nextRowId;
        state->nextRowId = rowAfter(state->nextRowId);
        state->objects.push_back(object);
    } else {
        homeless_.push_back(object);
    }
    // Whatever it already points at joins too, so a save never writes a dangling row.
    const EntityDescription& description = object->entity();
    for (const ToOneDescription& toOne : description.toOnes())
        if (ModelObject* target = toOne.get(*object); target && !target->context_)
            insertObject(target->shared_from_this());
    for (const InverseDescription& inverse : description.inverses())
        for (ModelObject* child : inverse.children(*object))
            if (!child->context_)
                insertObject(child->shared_from_this());
    scheduleChanged();
}

void ModelContext::remove(ModelObject* object)
{
    if (!object || object->context_ != this || object->deleted_)
        return;
    object->deleted_ = true;
    deleted_.push_back(object);
    for (const InverseDescription& inverse : object->entity().inverses()) {
        if (inverse.deleteRule != DeleteRule::cascade)
            continue;
        for (ModelObject* child : inverse.children(*object))
            remove(child);
    }
    scheduleChanged();
}

void ModelContext::objectChanged(ModelObject& object)
{
    if (object.deleted_)
        return;
    if (!object.inserted_ && !object.changed_) {
        object.changed_ = true;
        changed_.push_back(&object);
    }
    scheduleChanged();
}

void ModelContext::scheduleChanged()
{
    if (changeSignalPending_)
        return;
    changeSignalPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changeSignalPending_ = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

QList<ModelObject*> ModelContext::insertedObjects() const
{
    QList<ModelObject*> out;
    for (ModelObject* object : inserted_)
        if (!object->deleted_)
            out.append(object);
    return out;
}

QList<ModelObject*> ModelContext::changedObjects() const
{
    QList<ModelObject*> out;
    for (ModelObject* object : changed_)
        if (!object->deleted_)
            out.append(object);
    return out;
}

QList<ModelObject*> ModelContext::deletedObjects() const
{
    QList<ModelObject*> out;
    for (ModelObject* object : deleted_)
        if (object->stored_)
            out.append(object);
    return out;
}

bool ModelContext::hasChanges() const
{
    return !inserted_.empty() || !changed_.empty() || !deleted_.empty();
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

std::expected<void, StoreError> ModelContext::write(Store& store)
{
    SqliteDatabase& db = *store.db;
    auto inThisStore = [&store, this](const ModelObject* object) {
        EntityState* state = stateOf(*object);
        return state && state->store == &store;
    };
    auto bindRow = [this](SqliteStatement& statement, const ModelObject& object, int first) {
        int index = first;
        for (const auto& a : object.entity().attributes())
            statement.bind(index++, a.write(object));
        for (const auto& r : object.entity().toOnes())
            statement.bind(index++, referenceValue(r.get(object), this));
        return index;
    };
    auto statementFor = [&db](std::optional<SqliteStatement>& slot,
                              const QString& sql) -> std::expected<SqliteStatement*, StoreError> {
        if (!slot) {
            auto prepared = db.prepare(sql);
            if (!prepared)
                return std::unexpected(prepared.error());
            slot.emplace(std::move(*prepared));
        }
        return &*slot;
    };

    for (ModelObject* object : deleted_) {
        if (!object->stored_ || !inThisStore(object))
            continue;
        EntityState* state = stateOf(*object);
        auto statement = statementFor(
            state->remove, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoted(state->description->name())));
        if (!statement)
            return std::unexpected(statement.error());
        (*statement)->bind(1, QVariant(object->rowId_));
        if (auto ran = (*statement)->run(); !ran)
            return ran;
    }
    for (ModelObject* object : inserted_) {
        if (object->deleted_ || !inThisStore(object))
            continue;
        EntityState* state = stateOf(*object);
        const QStringList names = columnNames(*state->description);
        QStringList quotedNames{QStringLiteral("rowid")}, marks{QStringLiteral("?1")};
        for (qsizetype i = 0; i < names.size(); ++i) {
            quotedNames << quoted(names[i]);
            marks << QStringLiteral("?%1").arg(i + 2);
        }
        auto statement = statementFor(state->insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                         .arg(quoted(state->description->name()),
                                                              quotedNames.join(QStringLiteral(", ")),
                                                              marks.join(QStringLiteral(", "))));
        if (!statement)
            return std::unexpected(statement.error());
        (*statement)->bind(1, QVariant(object->rowId_));
        bindRow(**statement, *object, 2);
        if (auto ran = (*statement)->run(); !ran)
            return ran;
    }
    for (ModelObject* object : changed_) {
        if (object->deleted_ || !inThisStore(object))
            continue;
        EntityState* state = stateOf(*object);
        const QStringList names = columnNames(*state->description);
        QStringList assignments;
        for (qsizetype i = 0; i < names.size(); ++i)
            assignments << QStringLiteral("%1 = ?%2").arg(quoted(names[i])).arg(i + 1);
        auto statement = statementFor(
            state->update, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                               .arg(quoted(state->description->name()), assignments.join(QStringLiteral(", ")))
                               .arg(names.size() + 1));
        if (!statement)
            return std::unexpected(statement.error());
        const int last = bindRow(**statement, *object, 1);
        (*statement)->bind(last, QVariant(object->rowId_));
        if (auto ran = (*statement)->run(); !ran)
            return ran;
    }
    // Objects that stay behind a deleted one lose their reference to it (nullify).
    for (ModelObject* object : deleted_) {
        for (const InverseDescription& inverse : object->entity().inverses()) {
            for (ModelObject* child : inverse.children(*object)) {
                if (child->deleted_ || !child->stored_ || child->inserted_ || child->changed_ || !inThisStore(child))
                    continue;
                EntityState* state = stateOf(*child);
                const auto& toOnes = state->description->toOnes();
                qsizetype index = -1;
                for (qsizetype i = 0; i < toOnes.size(); ++i)
                    if (toOnes[i].name == inverse.toOneName)
                        index = i;
                if (index < 0 || toOnes[index].get(*child) != object)
                    continue;
                auto statement = statementFor(state->clearReference[size_t(index)],
                                              QStringLiteral("UPDATE %1 SET %2 = NULL WHERE rowid = ?1")
                                                  .arg(quoted(state->description->name()), quoted(inverse.toOneName)));
                if (!statement)
                    return std::unexpected(statement.error());
                (*statement)->bind(1, QVariant(child->rowId_));
                if (auto ran = (*statement)->run(); !ran)
                    return ran;
            }
        }
    }
    return {};
}

std::expected<void, StoreError> ModelContext::save()
{
    if (!hasChanges())
        return {};
    for (const auto& object : homeless_)
        if (!object->deleted_)
            return std::unexpected(StoreError(StoreError::Kind::unknownEntity, object->entity().name()));

    std::vector<Store*> begun;
    auto rollBack = [&begun](size_t from) {
        for (size_t i = from; i < begun.size(); ++i)
            (void)begun[i]->db->exec(QStringLiteral("ROLLBACK"));
    };
    // Every store writes before any commits, so a refused write leaves them all untouched.
    for (auto& store : stores_) {
        if (auto started = store->db->exec(QStringLiteral("BEGIN IMMEDIATE")); !started) {
            rollBack(0);
            return started;
        }
        begun.push_back(store.get());
        if (auto written = write(*store); !written) {
            rollBack(0);
            return written;
        }
    }
    for (size_t i = 0; i < begun.size(); ++i) {
        if (auto committed = begun[i]->db->exec(QStringLiteral("COMMIT")); !committed) {
            rollBack(i);
            return committed;
        }
        applySaved(*begun[i], std::span(begun).subspan(i + 1));
    }
    return {};
}

void ModelContext::applySaved(const Store& store, std::span<Store* const> uncommitted)
{
    // Objects of no store can only be inserted-then-deleted ones; any commit settles them.
    auto isHere = [&store, this](const ModelObject* object) {
        const EntityState* state = stateOf(*object);
        return !state || state->store == &store;
    };
    auto isUncommitted = [uncommitted, this](const ModelObject& object) {
        const EntityState* state = stateOf(object);
        return state && std::ranges::find(uncommitted, state->store) != uncommitted.end();
    };
    std::vector<ModelObject*> deleted, inserted, changed;
    std::ranges::copy_if(deleted_, std::back_inserter(deleted), isHere);
    std::ranges::copy_if(inserted_, std::back_inserter(inserted), isHere);
    std::ranges::copy_if(changed_, std::back_inserter(changed), isHere);
    std::erase_if(deleted_, isHere);
    std::erase_if(inserted_, isHere);
    std::erase_if(changed_, isHere);

    for (ModelObject* object : deleted) {
        // Gone for good: out of every relationship that still holds it.
        const EntityDescription& description = object->entity();
        for (const ToOneDescription& toOne : description.toOnes()) {
            ModelObject* parent = toOne.get(*object);
            if (!parent || parent->deleted_)
                continue;
            if (const InverseDescription* inverse = parent->entity().inverse(toOne.inverseName))
                inverse->detachRaw(*parent, *object);
        }
        for (const InverseDescription& inverse : description.inverses()) {
            for (ModelObject* child : inverse.children(*object)) {
                if (child->deleted_)
                    continue;
                const ToOneDescription* toOne = child->entity().toOne(inverse.toOneName);
                if (!toOne || toOne->get(*child) != object)
                    continue;
                toOne->setRaw(*child, nullptr);
                // A store that has yet to commit still holds the reference: its
                // next save clears it.
                if (child->stored_ && isUncommitted(*child))
                    objectChanged(*child);
            }
        }
    }
    QSet<ModelObject*> gone;
    for (ModelObject* object : deleted)
        gone.insert(object);
    for (EntityState* state : std::as_const(entities_)) {
        if (gone.isEmpty())
            break;
        auto& objects = state->objects;
        auto kept = std::stable_partition(objects.begin(), objects.end(),
                                          [&gone](const auto& o) { return !gone.contains(o.get()); });
        for (auto it = kept; it != objects.end(); ++it)
            graveyard_.push_back(*it);
        objects.erase(kept, objects.end());
    }
    std::erase_if(homeless_, [&gone, this](const auto& o) {
        if (!gone.contains(o.get()))
            return false;
        graveyard_.push_back(o);
        return true;
    });
    for (ModelObject* object : deleted) {
        object->context_ = nullptr;
        object->stored_ = false;
        object->inserted_ = false;
        object->changed_ = false;
    }
    for (ModelObject* object : inserted) {
        if (object->deleted_)
            continue;
        object->inserted_ = false;
        object->stored_ = true;
    }
    for (ModelObject* object : changed)
        object->changed_ = false;
    scheduleChanged();
}

std::expected<void, StoreError> ModelContext::rollback()
{
    // Inserted objects let go of everything first, so the rows read below find
    // their relationships as they were.
    for (ModelObject* object : inserted_) {
        object->detachAll();
        // Held elsewhere, it points at nothing it is no longer part of.
        const EntityDescription& description = object->entity();
        for (const ToOneDescription& toOne : description.toOnes())
            toOne.setRaw(*object, nullptr);
        for (const InverseDescription& inverse : description.inverses())
            for (ModelObject* child : inverse.children(*object))
                inverse.detachRaw(*object, *child);
    }
    for (ModelObject* object : changed_)
        if (object->stored_)
            if (auto read = reread(*object); !read)
                return read;
    for (ModelObject* object : deleted_)
        if (object->stored_)
            object->deleted_ = false;

    QSet<ModelObject*> leaving;
    for (ModelObject* object : inserted_)
        leaving.insert(object);
    auto leave = [&leaving, this](const std::shared_ptr<ModelObject>& object) {
        if (!leaving.contains(object.get()))
            return false;
        object->context_ = nullptr;
        object->inserted_ = false;
        object->deleted_ = true;
        graveyard_.push_back(object);
        return true;
    };
    for (EntityState* state : std::as_const(entities_))
        std::erase_if(state->objects, leave);
    std::erase_if(homeless_, leave);
    for (ModelObject* object : changed_)
        object->changed_ = false;
    inserted_.clear();
    changed_.clear();
    deleted_.clear();
    scheduleChanged();
    return {};
}

std::expected<void, StoreError> ModelContext::reread(ModelObject& object)
{
    EntityState* state = stateOf(object);
    const EntityDescription& description = *state->description;
    SqliteDatabase& db = *state->store->db;
    if (!state->reread) {
        QStringList columns;
        for (const QString& name : columnNames(description))
            columns << quoted(name);
        auto prepared = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                       .arg(columns.join(QStringLiteral(", ")), quoted(description.name())));
        if (!prepared)
            return std::unexpected(prepared.error());
        state->reread.emplace(std::move(*prepared));
    }
    SqliteStatement& select = *state->reread;
    select.bind(1, QVariant(object.rowId_));
    auto row = select.step();
    if (!row)
        return std::unexpected(row.error());
    if (!*row) {
        select.reset();
        return std::unexpected(StoreError(StoreError::Kind::other, QStringLiteral("a stored row is missing")));
    }
    // Read as a load would, into a fresh object, so absent values get the defaults a load gives.
    std::shared_ptr<ModelObject> stored = description.makeForLoading();
    const auto& attributes = description.attributes();
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (!select.columnIsNull(int(i)))
            attributes[i].read(*stored, select.column(int(i)));
        attributes[i].copy(object, *stored);
    }
    const auto& toOnes = description.toOnes();
    for (qsizetype r = 0; r < toOnes.size(); ++r) {
        const int column = int(attributes.size() + r);
        const qint64 rowId = select.columnIsNull(column) ? 0 : select.columnInt64(column);
        ModelObject* target = nullptr;
        if (EntityState* targetState = entities_.value(toOnes[r].targetEntity); targetState && rowId != 0) {
            auto found =
                std::lower_bound(targetState->objects.begin(), targetState->objects.end(), rowId,
                                 [](const auto& candidate, qint64 wanted) { return candidate->rowId_ < wanted; });
            if (found != targetState->objects.end() && (*found)->rowId_ == rowId)
                target = found->get();
        }
        ModelObject* current = toOnes[r].get(object);
        if (current == target)
            continue;
        if (current)
            if (const InverseDescription* inverse = current->entity().inverse(toOnes[r].inverseName))
                inverse->detachRaw(*current, object);
        toOnes[r].setRaw(object, target);
        if (target)
            if (const InverseDescription* inverse = target->entity().inverse(toOnes[r].inverseName))
                inverse->attachRaw(*target, object);
    }
    select.reset();
    return {};
}
