#include "platform/store/store_write.h"

#include "platform/store/model_object.h"
#include "platform/store/sqlite_database.h"

void StoreWrite::remove(ModelObject& object, quint64 edits, SqliteStatement* statement)
{
    m_deleted.push_back({&object, edits});
    if (statement)
        m_rows.push_back({statement, object.persistentId(), RowAt::only});
}

void StoreWrite::insert(SqliteStatement& statement, ModelObject& object, quint64 edits,
                        std::vector<QVariant> references)
{
    m_inserted.push_back({&object, edits});
    add(statement, object, RowAt::first, std::move(references));
}

void StoreWrite::update(SqliteStatement& statement, ModelObject& object, quint64 edits,
                        std::vector<QVariant> references)
{
    m_changed.push_back({&object, edits});
    add(statement, object, RowAt::last, std::move(references));
}

void StoreWrite::clearReference(SqliteStatement& statement, qint64 row)
{
    m_rows.push_back({&statement, row, RowAt::only});
}

void StoreWrite::add(SqliteStatement& statement, ModelObject& object, RowAt rowAt, std::vector<QVariant> references)
{
    Row row{&statement, object.persistentId(), rowAt, &object, nullptr, std::move(references)};
    if (m_values == Values::copied) {
        // Implicitly shared values: the copy costs a count each, and the
        // object may change on its own thread while the write reads the copy.
        const EntityDescription& description = object.entity();
        std::shared_ptr<ModelObject> copy = description.makeForLoading();
        for (const AttributeDescription& attribute : description.attributes())
            attribute.copy(*copy, object);
        row.values = copy.get();
        row.copy = std::move(copy);
    }
    m_rows.push_back(std::move(row));
}

std::expected<void, StoreError> StoreWrite::runRows() const
{
    for (const Row& row : m_rows) {
        SqliteStatement& statement = *row.statement;
        int index = 1;
        if (row.rowAt != RowAt::last)
            statement.bind(index++, QVariant(row.row));
        if (row.values) {
            for (const AttributeDescription& attribute : row.values->entity().attributes())
                statement.bind(index++, attribute.write(*row.values));
            for (const QVariant& reference : row.references)
                statement.bind(index++, reference);
        }
        if (row.rowAt == RowAt::last)
            statement.bind(index, QVariant(row.row));
        if (auto ran = statement.run(); !ran)
            return ran;
    }
    return {};
}

StoreWrite::Outcome StoreWrite::run(std::span<const StoreWrite> writes)
{
    auto rollBack = [writes](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            (void)writes[i].m_database->exec(QStringLiteral("ROLLBACK"));
    };
    for (size_t i = 0; i < writes.size(); ++i) {
        if (auto begun = writes[i].m_database->exec(QStringLiteral("BEGIN IMMEDIATE")); !begun) {
            rollBack(0, i);
            return {0, begun};
        }
        if (auto written = writes[i].runRows(); !written) {
            rollBack(0, i + 1);
            return {0, written};
        }
    }
    for (size_t i = 0; i < writes.size(); ++i) {
        if (auto committed = writes[i].m_database->exec(QStringLiteral("COMMIT")); !committed) {
            rollBack(i, writes.size());
            return {i, committed};
        }
    }
    return {writes.size(), {}};
}
