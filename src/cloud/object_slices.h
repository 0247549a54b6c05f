#pragma once

#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_predicate.h"
#include "platform/store/store_request.h"
#include "platform/store/store_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <optional>

namespace CloudStore {

// How many objects the sync reads, and makes rows of, in one turn of the event loop.
inline constexpr qsizetype objectsPerSlice = 500;

// The objects of one type, handed over a slice at a time: every one, or, from
// a start, those changed since it (found through the indexed change time) and
// those named by id; and the unsaved ones among them as memory holds them.
// Which stored rows and which unsaved objects are given is settled when it is
// made, as one fetch would; each slice's objects are read when it is taken,
// so an object changed since then is given as it is now, and one deleted
// since is left out. An object given is never given again.
template <class Model> class ObjectSlices {
public:
    ObjectSlices(const ModelContext& bench, const std::optional<QDateTime>& since = std::nullopt,
                 const QSet<QUuid>& named = {})
        : m_bench(bench), m_named(named.cbegin(), named.cend())
    {
        const EntityDescription& entity = Model::entityDescription();
        if (since) {
            m_listed = QList<qint64>();
            const auto read = bench.readStored(
                entity.name(),
                QStringLiteral("SELECT rowid FROM %1 WHERE updatedAt >= ?1")
                    .arg(sqlIdentifier(entity.name())),
                {StoreValue<QDateTime>::write(*since)},
                [this](const SqliteStatement& row) { m_listed->append(row.columnInt64(0)); });
            if (!read)
                m_failure = read.error();
            // Sorted here: asked to keep row order, SQLite would walk the
            // whole table in it rather than the change times' index.
            std::ranges::sort(*m_listed);
        } else {
            m_named.clear();
        }
        for (const QList<ModelObject*>& objects : {bench.insertedObjects(), bench.changedObjects()})
            for (ModelObject* object : objects)
                if (&object->entity() == &entity && !object->isDeleted())
                    m_unsaved.append(static_cast<Model*>(object));
    }

    // The next slice, none once every object was given.
    std::expected<std::optional<QList<Model*>>, StoreError> next()
    {
        if (m_failure)
            return std::unexpected(*m_failure);
        for (;;) {
            const auto objects = nextRead();
            if (!objects)
                return std::unexpected(objects.error());
            if (!*objects)
                return std::nullopt;
            QList<Model*> fresh;
            for (Model* object : **objects)
                if (!object->isDeleted() && !m_given.contains(object)) {
                    m_given.insert(object);
                    fresh.append(object);
                }
            if (!fresh.isEmpty())
                return fresh;
        }
    }

private:
    // The next slice as read, before what was given or deleted is taken out.
    std::expected<std::optional<QList<Model*>>, StoreError> nextRead()
    {
        const QString table = sqlIdentifier(Model::entityDescription().name());
        if (!m_listed) {
            // Every stored row, in row order, a slice after the last row given.
            auto stored = m_bench.template fetchStoredRows<Model>(
                QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2").arg(table),
                {QVariant(m_lastRow), QVariant(qint64(objectsPerSlice))});
            if (!stored)
                return std::unexpected(stored.error());
            if (!stored->isEmpty()) {
                m_lastRow = stored->constLast()->persistentId();
                return std::optional(std::move(*stored));
            }
            m_listed = QList<qint64>();
        }
        if (m_at < m_listed->size()) {
            QJsonArray rows;
            for (const qint64 row : m_listed->mid(m_at, objectsPerSlice))
                rows.append(row);
            m_at += objectsPerSlice;
            auto stored = m_bench.template fetchStoredRows<Model>(
                QStringLiteral("SELECT value FROM json_each(?1)"),
                {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
            if (!stored)
                return std::unexpected(stored.error());
            return std::optional(std::move(*stored));
        }
        if (!m_named.isEmpty()) {
            // Named by id, a hundred to a request.
            constexpr qsizetype idsPerRequest = 100;
            std::optional<StorePredicate> named;
            for (const QUuid& id : m_named.mid(0, idsPerRequest)) {
                StorePredicate one = StorePredicate::equal(QStringLiteral("id"), id);
                named = named ? std::move(*named) || std::move(one) : std::move(one);
            }
            m_named.remove(0, std::min(idsPerRequest, m_named.size()));
            auto objects = m_bench.template fetch<Model>(StoreRequest{.predicate = named});
            if (!objects)
                return std::unexpected(objects.error());
            return std::optional(std::move(*objects));
        }
        if (!m_unsaved.isEmpty()) {
            QList<Model*> slice = m_unsaved.mid(0, objectsPerSlice);
            m_unsaved.remove(0, slice.size());
            return std::optional(std::move(slice));
        }
        return std::nullopt;
    }

    const ModelContext& m_bench;
    // Without a start the rows are walked by row number; with one they were
    // listed at the start and are taken from the list.
    std::optional<QList<qint64>> m_listed;
    qsizetype m_at = 0;
    qint64 m_lastRow = 0;
    QList<QUuid> m_named;
    QList<Model*> m_unsaved;
    QSet<const Model*> m_given;
    std::optional<StoreError> m_failure;
};

} // namespace CloudStore
