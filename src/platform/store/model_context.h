#pragma once

#include "platform/store/model_object.h"
#include "platform/store/store_error.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class SqliteDatabase;
struct EntityState;

// Where one group of model types is kept: a file, or memory when `path` is empty.
struct StoreConfiguration {
    QString name;
    QString path;
    QList<const EntityDescription*> entities;
};

// The one place objects live between loading and saving. It keeps one object per
// stored row (an identity map), tracks what was inserted, changed and deleted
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
    // Opens (creating when missing) every configured store and loads its objects.
    static std::expected<std::unique_ptr<ModelContext>, StoreError> open(const QList<StoreConfiguration>& stores);
    ~ModelContext() override;

    template <class T> T* insert(const std::shared_ptr<T>& object)
    {
        insertObject(object);
        return object.get();
    }

    // Marks the object deleted, and with it every object that a cascade rule takes
    // along. Until the next save they stay readable and in their relationships.
    void remove(ModelObject* object);

    // Every object of the type that is not marked deleted, in stored order, newly
    // inserted ones last. Fails when the type is in none of the open stores.
    template <class T>
    std::expected<QList<T*>, StoreError> fetch(const std::function<bool(const T&)>& filter = {}) const
    {
        auto all = objectsOf(T::entityDescription());
        if (!all)
            return std::unexpected(all.error());
        QList<T*> out;
        for (ModelObject* object : *all) {
            T* typed = static_cast<T*>(object);
            if (!filter || filter(*typed))
                out.append(typed);
        }
        return out;
    }

    template <class T> std::expected<qsizetype, StoreError> count() const
    {
        auto all = objectsOf(T::entityDescription());
        if (!all)
            return std::unexpected(all.error());
        return all->size();
    }

    bool hasEntity(const QString& entityName) const;

    // What the next save will write; the pre-save stamp reads these.
    QList<ModelObject*> insertedObjects() const;
    QList<ModelObject*> changedObjects() const;
    QList<ModelObject*> deletedObjects() const; // stored objects only, cascades included
    bool hasChanges() const;

    std::expected<void, StoreError> save();
    // Drops every pending change: inserted objects leave the context (pointers to
    // them stay valid, marked deleted), deleted ones come back and changed ones
    // read their stored values again, so memory holds what the stores hold.
    std::expected<void, StoreError> rollback();

    bool isInMemory(const QString& entityName) const;

Q_SIGNALS:
    void changed();

public:
    struct Store;

private:
    friend class ModelObject;

    ModelContext() = default;
    std::expected<void, StoreError> openStore(const StoreConfiguration& configuration);
    std::expected<QHash<QString, QSet<QString>>, StoreError> existingColumns(Store& store);
    std::expected<void, StoreError> load(Store& store, const QHash<QString, QSet<QString>>& existing);
    std::expected<void, StoreError> addMissingTables(Store& store, const QHash<QString, QSet<QString>>& existing);
    void resolveReferences(EntityState& state, const std::vector<std::vector<qint64>>& references);

    void insertObject(const std::shared_ptr<ModelObject>& object);
    void objectChanged(ModelObject& object);
    void scheduleChanged();
    std::expected<QList<ModelObject*>, StoreError> objectsOf(const EntityDescription& description) const;
    EntityState* stateOf(const ModelObject& object) const;

    std::expected<void, StoreError> write(Store& store);
    // Takes the store's pending objects as saved; `uncommitted` are the stores of
    // this save that have not committed yet.
    void applySaved(const Store& store, std::span<Store* const> uncommitted);
    std::expected<void, StoreError> reread(ModelObject& object);

    std::vector<std::unique_ptr<Store>> stores_;
    QHash<QString, EntityState*> entities_;
    std::vector<ModelObject*> inserted_;
    std::vector<ModelObject*> changed_;
    std::vector<ModelObject*> deleted_; // includes inserted-then-deleted objects
    // Objects inserted with a type no store holds; the next save refuses them.
    std::vector<std::shared_ptr<ModelObject>> homeless_;
    // Deleted objects after the save that removed them: kept so that pointers
    // held elsewhere (undo entries, views) never dangle.
    std::vector<std::shared_ptr<ModelObject>> graveyard_;
    bool changeSignalPending_ = false;
};
