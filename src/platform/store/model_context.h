#pragma once

#include "platform/store/model_object.h"
#include "platform/store/store_error.h"
#include "platform/store/store_request.h"
#include "platform/store/store_write.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class SqliteDatabase;
class SqliteStatement;
struct EntityState;

// Where one group of model types is kept: a file, or memory when `path` is empty.
struct StoreConfiguration {
    QString name;
    QString path;
    QList<const EntityDescription*> entities;
};

// The one place objects live between loading and saving. Opening reads no rows:
// objects are made from their rows on first use (a fetch, or a to-one pointing
// at them, which never leaves an object half made), relationship lists load
// on first access, and the context keeps one object per stored row (an identity
// map). It tracks what was inserted, changed and deleted
// since the last save, applies delete rules, and writes each save as one SQLite
// transaction per store. Every change, whoever makes it, ends in one `changed`
// signal per turn of the event loop.
//
// SQLite cannot commit several write-ahead-logged files as one, so a save
// writes every store before it commits any, and when a commit fails after
// others succeeded, what those stores committed counts as saved: only the rest
// stays pending for the next save.
class ModelContext : public QObject {
    Q_OBJECT

public:
    // Opens (creating when missing) every configured store. No row is read:
    // the stores' layouts are checked and brought up to date. A file already
    // at this build's layout reads its last row numbers, the first pages of
    // its tables that anything reads, on its first insert or save; damage
    // there makes every save refuse.
    static std::expected<std::unique_ptr<ModelContext>, StoreError> open(const QList<StoreConfiguration>& stores);
    // Opens the stores' files only to read them, on the calling thread: a
    // context of a pool job's own beside this thread's. A missing file, or
    // one not at this build's layout, fails instead of being made or brought
    // up to date.
    static std::expected<std::unique_ptr<ModelContext>, StoreError> openReader(const QList<StoreConfiguration>& stores);
    ~ModelContext() override;

    // The configurations of the stores held in files, for `openReader` to
    // read the type's objects on another thread; none when the type, or an
    // object a to-one of those stores names, is held in memory, which no
    // other connection can see.
    std::optional<QList<StoreConfiguration>> readerConfigurations(const QString& entityName) const;

    // Every store's last row numbers, read now instead of at the first write,
    // with the error of that read: a launch that sets a damaged file aside
    // asks before anything else uses the store. A save asks too, so that it
    // meets a damaged file even with nothing to write.
    std::expected<void, StoreError> readNextRows();

    template <class T> T* insert(const std::shared_ptr<T>& object)
    {
        insertObject(object);
        return object.get();
    }

    // Marks the object deleted, and with it every object that a cascade rule takes
    // along. Until the next save they stay readable and in their relationships.
    void remove(ModelObject* object);
    // The objects not marked deleted that removing `object` would take along
    // by the cascade rules, each child before its own.
    QList<ModelObject*> cascadeOf(ModelObject& object);
    // The objects not marked deleted that outlive `object` by the nullify
    // rules: removing it clears their reference to it.
    QList<ModelObject*> nullifiedBy(ModelObject& object);

    // Every object of the type that is not marked deleted, in stored order, newly
    // inserted ones last. Fails when the type is in none of the open stores.
    template <class T>
    std::expected<QList<T*>, StoreError> fetch(const std::function<bool(const T&)>& filter = {}) const
    {
        auto all = fetch<T>(StoreRequest{});
        if (!all || !filter)
            return all;
        QList<T*> out;
        for (T* object : *all)
            if (filter(*object))
                out.append(object);
        return out;
    }

    // The objects the request asks for, found by SQLite and corrected for unsaved
    // edits: objects marked deleted are never in it, inserted and edited ones are
    // judged and placed by their values in memory.
    template <class T> std::expected<QList<T*>, StoreError> fetch(const StoreRequest& request) const
    {
        return typed<T>(fetchObjects(T::entityDescription(), request));
    }
    std::expected<QList<ModelObject*>, StoreError> fetchObjects(const EntityDescription& entity,
                                                                const StoreRequest& request) const;

    // How many objects the request would give, ignoring its limit.
    template <class T> std::expected<qsizetype, StoreError> count(const StoreRequest& request = {}) const
    {
        return countObjects(T::entityDescription(), request);
    }
    std::expected<qsizetype, StoreError> countObjects(const EntityDescription& entity,
                                                      const StoreRequest& request) const;

    bool hasEntity(const QString& entityName) const;

    // Runs one query that only reads, over the store that holds `entityName`,
    // with `values` bound in order, and hands over each result row. It sees what
    // is saved: unsaved changes are the caller's to account for. For figures over
    // many rows that would cost every object to be made.
    std::expected<void, StoreError> readStored(const QString& entityName, const QString& sql,
                                               const QVariantList& values,
                                               const std::function<void(const SqliteStatement&)>& eachRow) const;

    // The stored objects of the rows that `rowsSql` selects by row number, a
    // query that only reads over the store that holds the type, with `values`
    // bound in order; all made from one statement, in row order. Like
    // readStored it sees what is saved: unsaved changes are the caller's to
    // account for. For sets that a predicate on the type's own columns cannot name.
    template <class T>
    std::expected<QList<T*>, StoreError> fetchStoredRows(const QString& rowsSql, const QVariantList& values) const
    {
        return typed<T>(fetchStoredObjects(T::entityDescription(), rowsSql, values));
    }
    std::expected<QList<ModelObject*>, StoreError>
    fetchStoredObjects(const EntityDescription& entity, const QString& rowsSql, const QVariantList& values) const;

    // Loads the relationship list `inverseName` of every one of the parents,
    // objects of one type, with one statement where loading them one by one
    // would run a statement each. Lists already loaded
    // stay as they are.
    std::expected<void, StoreError> loadRelationships(const QList<ModelObject*>& parents,
                                                      const QString& inverseName) const;

    // What the next save will write; the pre-save stamp reads these.
    QList<ModelObject*> insertedObjects() const;
    QList<ModelObject*> changedObjects() const;
    QList<ModelObject*> deletedObjects() const; // stored objects only, cascades included
    bool hasChanges() const;
    // The columns (attributes and to-one references) whose value differs from
    // the object's stored row: every column of an object not stored yet. A
    // change only to a list of the object's children is no change of its own.
    QStringList changedColumns(const ModelObject& object);
    // Whether an object of the type waits to be saved: inserted, changed or deleted.
    bool hasChanges(const EntityDescription& entity) const;

    // Writes every pending change, on this thread. A write still running from
    // saveInBackground ends first.
    std::expected<void, StoreError> save();
    // The same save with the statements run on the pool: the values are copied
    // now, so the objects may change meanwhile (those edits stay pending for the
    // next save). What memory says does not wait for the write: fetches answer
    // as before it. `done` hears the outcome here, unless the context goes
    // first; its destructor waits for the write, so nothing saved is lost at quit.
    void saveInBackground(std::function<void(std::expected<void, StoreError>)> done);
    // Waits for the write running on the pool, if any, and takes in what it
    // committed: its objects are then saved, no longer pending. A stamp of
    // what waits to be saved settles first, or it would take the write's
    // objects for changes still to come.
    void settleWrite();
    // Drops every pending change: inserted objects leave the context (pointers to
    // them stay valid, marked deleted), deleted ones come back and changed ones
    // read their stored values again, so memory holds what the stores hold.
    std::expected<void, StoreError> rollback();

    bool isInMemory(const QString& entityName) const;

    // While `changed` is being emitted: every object inserted, changed, deleted,
    // saved away or rolled back in the turn it reports.
    const QSet<ModelObject*>& touchedObjects() const { return m_lastTouched; }
    // Every object touched since the last `changed`, which will report them.
    const QSet<ModelObject*>& objectsToAnnounce() const { return m_touched; }

Q_SIGNALS:
    void changed();

public:
    struct Store;

private:
    friend class ModelObject;

    ModelContext() = default;
    // The objects of a fetch as their own type.
    template <class T>
    static std::expected<QList<T*>, StoreError> typed(std::expected<QList<ModelObject*>, StoreError> found)
    {
        if (!found)
            return std::unexpected(found.error());
        QList<T*> out;
        out.reserve(found->size());
        for (ModelObject* object : *found)
            out.append(static_cast<T*>(object));
        return out;
    }
    enum class Access { readWrite, readOnly };
    static std::expected<std::unique_ptr<ModelContext>, StoreError> openStores(const QList<StoreConfiguration>& stores,
                                                                               Access access);
    std::expected<void, StoreError> openStore(const StoreConfiguration& configuration, Access access);
    // The tables a store's file holds, each with the statement that made it,
    // and the names of its indexes.
    struct StoredSchema {
        QHash<QString, QString> tables;
        QSet<QString> indexes;
    };
    std::expected<StoredSchema, StoreError> storedSchema(Store& store);
    // Whether the file holds every table and index exactly as this build
    // makes them.
    static std::expected<bool, StoreError> isCurrent(Store& store);
    // The columns each type's table holds; none for a type without a table.
    QHash<QString, QSet<QString>> existingColumns(Store& store, const StoredSchema& schema);
    // Each type's next row after its stored ones; `existing` says which types
    // have a table, every one when it is null.
    std::expected<void, StoreError> findNextRows(Store& store, const QHash<QString, QSet<QString>>* existing);
    // The store's next rows, read the first time only; the error of that read
    // for as long as the store is open. New objects are numbered after the
    // objects in memory when it failed, so they never take one's place.
    std::expected<void, StoreError> readNextRows(Store& store);
    std::expected<void, StoreError> addMissingTables(Store& store, const QHash<QString, QSet<QString>>& existing,
                                                     const QSet<QString>& indexes);

    // Faults: making objects from their rows.
    std::expected<ModelObject*, StoreError> fault(EntityState& state, qint64 row);
    // Steps `statement` (rows that start with the row number and then every
    // column) to its end, handing over each row's object.
    std::expected<void, StoreError> readRows(EntityState& state, SqliteStatement& statement,
                                             const std::function<void(ModelObject*)>& each);
    std::shared_ptr<ModelObject> build(EntityState& state, const SqliteStatement& statement,
                                       std::vector<qint64>& references);
    std::expected<void, StoreError> resolve(EntityState& state, ModelObject& object,
                                            const std::vector<qint64>& references);
    // The statement kept in `slot`, prepared from `sql` the first time only:
    // its text is built once, not for every row written or read.
    std::expected<SqliteStatement*, StoreError> prepared(EntityState& state, std::optional<SqliteStatement>& slot,
                                                         const std::function<QString()>& sql);
    void loadInverse(ModelObject& parent, qsizetype index);
    // Where the parent's inverse list `index` is read from; none when it has
    // nothing in the store to read (the list then counts as loaded).
    struct InverseSource {
        EntityState* state;
        qsizetype slot; // the source's to-one that points at the parent
    };
    std::optional<InverseSource> inverseSource(const ModelObject& parent, qsizetype index) const;
    // Takes the children read from the store, with the unsaved ones that point
    // at the parent, into its list, which then counts as loaded.
    void settleInverse(ModelObject& parent, qsizetype index, const InverseSource& source,
                       const QList<ModelObject*>& stored);
    QList<ModelObject*> childrenOf(ModelObject& parent, qsizetype index);
    void attach(ModelObject& parent, qsizetype inverseIndex, ModelObject& child);
    // Stored objects of the type with unsaved edits or marked deleted, and live
    // objects of the type that memory knows better than the store.
    std::vector<ModelObject*> pendingStored(const EntityState& state) const;
    std::vector<ModelObject*> pendingLive(const EntityState& state) const;
    // Fetching is not a change anyone sees, though it fills the identity map.
    ModelContext& self() const { return const_cast<ModelContext&>(*this); }

    void insertObject(const std::shared_ptr<ModelObject>& object);
    void objectChanged(ModelObject& object);
    void touch(ModelObject& object);
    void scheduleChanged();
    EntityState* stateOf(const ModelObject& object) const;
    void forget(ModelObject& object);

    // The row a reference column holds: none when the target is gone or elsewhere.
    QVariant storedReference(const ModelObject* target) const;
    // What the next save writes to the store, and to every store.
    std::expected<StoreWrite, StoreError> prepareWrite(Store& store, StoreWrite::Values values);
    std::expected<std::vector<StoreWrite>, StoreError> prepareSave(StoreWrite::Values values);
    void settle(const StoreWrite::Outcome& outcome);
    // Takes the objects of the first `committed` writes as saved.
    void applySaved(std::span<const StoreWrite> writes, size_t committed);
    // `uncommitted` are the writes of this save whose stores have not committed.
    void applySaved(const StoreWrite& write, std::span<const StoreWrite> uncommitted);
    std::expected<void, StoreError> reread(ModelObject& object);
    // A fresh object filled from the object's stored row, joined to nothing,
    // with its references' row numbers.
    std::expected<std::shared_ptr<ModelObject>, StoreError> storedCopy(EntityState& state, const ModelObject& object,
                                                                       std::vector<qint64>& references);

    std::vector<std::unique_ptr<Store>> m_stores;
    QHash<QString, EntityState*> m_entities;
    std::vector<ModelObject*> m_inserted;
    std::vector<ModelObject*> m_changed;
    std::vector<ModelObject*> m_deleted; // includes inserted-then-deleted objects
    // Objects inserted with a type no store holds; the next save refuses them.
    std::vector<std::shared_ptr<ModelObject>> m_homeless;
    // Deleted objects after the save that removed them: kept so that pointers
    // held elsewhere (undo entries, views) never dangle.
    std::vector<std::shared_ptr<ModelObject>> m_graveyard;
    QSet<ModelObject*> m_touched;
    QSet<ModelObject*> m_lastTouched;
    bool m_changeSignalPending = false;
    // The save running on the pool; the pending lists keep its objects until
    // it settles, so memory answers for their rows meanwhile.
    struct Writing {
        quint64 number;
        QFuture<StoreWrite::Outcome> future;
        std::shared_ptr<const std::vector<StoreWrite>> writes;
        std::function<void(std::expected<void, StoreError>)> done;
    };
    std::optional<Writing> m_writing;
    quint64 m_writesStarted = 0;
};
