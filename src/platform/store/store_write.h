#pragma once

#include "platform/store/store_error.h"

#include <QVariant>
#include <QtGlobal>

#include <expected>
#include <memory>
#include <span>
#include <vector>

class ModelObject;
class SqliteDatabase;
class SqliteStatement;

// What one save writes to one store: its row statements with every value they
// bind, and the objects the write settles once its store commits. It is made
// on the interface thread; with copied values, running it reads no object of
// the context, so it may run on the pool while the objects change.
class StoreWrite {
public:
    // Where an inserted or changed row's values are read when the write runs:
    // the object itself, or a copy taken when the write is made.
    enum class Values { live, copied };
    // An object the write settles, with the number of edits it had when the
    // write was made: one edited since stays pending.
    struct Settled {
        ModelObject* object;
        quint64 edits;
    };
    // How many stores, in order, committed, and why the rest did not.
    struct Outcome {
        size_t committed = 0;
        std::expected<void, StoreError> result;
    };

    StoreWrite(SqliteDatabase& database, Values values) : m_database(&database), m_values(values) {}

    const SqliteDatabase& database() const { return *m_database; }
    bool isEmpty() const { return m_rows.empty() && m_deleted.empty() && m_inserted.empty() && m_changed.empty(); }

    // A deleted object; its row goes with the statement, when it has one.
    void remove(ModelObject& object, quint64 edits, SqliteStatement* statement);
    void insert(SqliteStatement& statement, ModelObject& object, quint64 edits, std::vector<QVariant> references);
    void update(SqliteStatement& statement, ModelObject& object, quint64 edits, std::vector<QVariant> references);
    // Clears a reference of the row to an object deleted by this save.
    void clearReference(SqliteStatement& statement, qint64 row);

    const std::vector<Settled>& deleted() const { return m_deleted; }
    const std::vector<Settled>& inserted() const { return m_inserted; }
    const std::vector<Settled>& changed() const { return m_changed; }

    // Writes every store before any commits, so a refused write leaves them
    // all untouched; then commits them in order, and those committed before a
    // refused commit stay so. Touches nothing but the stores' databases.
    static Outcome run(std::span<const StoreWrite> writes);

private:
    // Where a statement takes the row number: before the values (an insert),
    // after them (an update), or as its only value.
    enum class RowAt { first, last, only };
    struct Row {
        SqliteStatement* statement;
        qint64 row;
        RowAt rowAt;
        const ModelObject* values = nullptr;
        std::shared_ptr<const ModelObject> copy; // owns `values` when copied
        std::vector<QVariant> references;
    };

    void add(SqliteStatement& statement, ModelObject& object, RowAt rowAt, std::vector<QVariant> references);
    std::expected<void, StoreError> runRows() const;

    SqliteDatabase* m_database;
    Values m_values;
    std::vector<Row> m_rows;
    std::vector<Settled> m_deleted;
    std::vector<Settled> m_inserted;
    std::vector<Settled> m_changed;
};
