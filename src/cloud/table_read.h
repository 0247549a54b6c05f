#pragma once

#include "cloud/cloud_store.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QUuid>

// Reading the rows of one synced table that the backend received after a
// mark, page by page in the order of receipt.
namespace CloudStore {

inline constexpr qsizetype rowsPerPage = 1000;
inline constexpr int pagesPerRead = 1000;
// How far before the mark a read starts again, for rows the backend stamped
// while an earlier read was under way.
inline constexpr int markOverlapSeconds = 10;

template <typename Row> struct TableRead {
    QList<Row> rows;
    // The latest receipt time among the rows read; none when none came.
    std::optional<QDateTime> newest;
    // Rows read only as their ids and versions, each in a version this
    // computer holds, and not read whole.
    QHash<QUuid, qint64> held;
};

// Takes one page's rows in; a row that breaks its record fails the read.
using PageRows = std::function<std::expected<void, ReadFailure>(const QJsonArray&)>;

// The filter that starts the next page after the row whose receipt text and
// key the backend sent last: received later, or at the same time with a
// greater key. The texts come from the backend, so they are checked (a date,
// a UUID) and quoted; none when either is not what it should be.
std::optional<QString> keysetCondition(const QString& keyColumn, const QString& receivedText, const QString& key);

// The page of rows a reply holds, once `take` took it in; a reply that is
// no list of rows, or a row `take` refuses, makes the table unreadable.
std::expected<QJsonArray, SyncError> takeRows(const QString& table, const HTTPTransport::Response& reply,
                                              const PageRows& take);

// Filters as the backend's query names them: column, then operator and value.
using QueryFilters = QList<std::pair<QString, QString>>;

// The read without decoding, of the `columns` named as the backend's select
// names them (they must take in "received_at" and the key), of the rows that
// also pass `bounds` on every page: every page goes to `take`; `done` gets
// the newest receipt time. No backend address ends the read with what it has.
void readPages(const Handle& store, const QString& table, const std::optional<QDateTime>& mark,
               const QueryFilters& bounds, const QString& keyColumn, const QString& columns, const QString& token,
               const QObject* context, PageRows take, Done<std::optional<QDateTime>> done);

// How many rows of `table` the backend holds that pass `filters`, counted by
// the backend itself; a reply without the count is unreadable.
void countRows(const Handle& store, const QString& table, const QueryFilters& filters, const QString& token,
               const QObject* context, Done<qint64> done);

// Every row of `table` received after `mark` (all of them without one), in
// pages of 1000 cut by receipt time and `keyColumn`, up to 1000 pages. A
// refusal, a broken reply or a lost connection on any page fails the whole
// read: it never gives part of a table.
// Takes pages of whole rows into `rows`.
template <typename Row> PageRows decodedInto(const std::shared_ptr<QList<Row>>& rows)
{
    return [rows](const QJsonArray& page) -> std::expected<void, ReadFailure> {
        for (qsizetype i = 0; i < page.size(); ++i) {
            auto row = Row::read(page.at(i), {QString::number(rows->size())});
            if (!row)
                return std::unexpected(row.error());
            rows->append(std::move(*row));
        }
        return {};
    };
}

template <typename Row>
void readTable(const Handle& store, const QString& table, const std::optional<QDateTime>& mark,
               const QString& keyColumn, const QString& token, const QObject* context, Done<TableRead<Row>> done)
{
    auto rows = std::make_shared<QList<Row>>();
    readPages(store, table, mark, {}, keyColumn, QStringLiteral("*"), token, context, decodedInto(rows),
              [rows, done = std::move(done)](std::expected<std::optional<QDateTime>, SyncError> newest) {
                  if (!newest)
                      return done(std::unexpected(newest.error()));
                  done(TableRead<Row>{.rows = std::move(*rows), .newest = *newest, .held = {}});
              });
}

} // namespace CloudStore
