#pragma once

#include "cloud/cloud_rows.h"
#include "cloud/rows_error.h"

#include <QJsonArray>
#include <QSet>

// The rows of one pull or of the bench file, under camelCase keys; it never
// goes to the backend whole, and carries no settings or task-file rows.
namespace CloudRows {

struct Batch {
    QList<CategoryRow> categories;
    QList<ProjectRow> projects;
    QList<TaskRow> tasks;
    QList<RemoteRow> remotes;
    QList<ReviewRow> reviews;
    QList<PlannedDayRow> plannedDays;
    QList<TimeEntryRow> timeEntries;
    QList<TimeSessionRow> timeSessions;
    QList<TombstoneRow> tombstones;

    // Calls `visit` with each list of records, every table but the tombstones.
    template <typename Visit> void forEachRecordTable(Visit&& visit) const
    {
        visit(categories);
        visit(projects);
        visit(tasks);
        visit(remotes);
        visit(reviews);
        visit(plannedDays);
        visit(timeEntries);
        visit(timeSessions);
    }

    // All nine keys, an empty list as an empty array.
    QJsonObject toJson() const;
    // All nine keys must be there, each an array.
    static std::expected<Batch, RowsError> read(const QJsonValue& value);
    // A copy in which every row whose id is reserved, and every reference to
    // such an id, takes a fresh id: one fresh id per reserved id, so the rows
    // that name each other still do. Tombstones and a time entry's task id
    // stay as they were.
    Batch reassigningIDs(const QSet<QUuid>& reserved) const;
    friend bool operator==(const Batch&, const Batch&) = default;
};

// The rows of one table as one JSON array.
template <typename Row> QJsonArray rowsJson(const QList<Row>& rows)
{
    QJsonArray array;
    for (const Row& row : rows)
        array.append(row.toJson());
    return array;
}

// A JSON array of rows of `table`, read whole or refused whole.
template <typename Row> std::expected<QList<Row>, RowsError> readRows(const QJsonValue& value, const QString& table)
{
    if (!value.isArray())
        return std::unexpected(RowsError{table, ReadFailure{.kind = ReadFailure::Kind::wrongType}});
    const QJsonArray array = value.toArray();
    QList<Row> rows;
    rows.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto row = Row::read(array.at(i), {QString::number(i)});
        if (!row)
            return std::unexpected(RowsError{table, row.error()});
        rows.append(std::move(*row));
    }
    return rows;
}

} // namespace CloudRows
