#pragma once

#include "cloud/cloud_store.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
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

// What taking a page in leaves to do on the read's own thread; none when
// nothing is left.
using PageLanded = std::function<void()>;

// Takes one page's rows in. It runs on the pool, a page at a time, so it may
// keep what it reads in state of its own, but touches nothing that lives on
// the read's thread: what it must do there it returns, and that runs before
// the next page is asked for. A row that breaks its record fails the read.
using PageRows = std::function<std::expected<PageLanded, ReadFailure>(const QJsonArray&)>;

// The filter that starts the next page after the row whose receipt text and
// key the backend sent last: received later, or at the same time with a
// greater key. The texts come from the backend, so they are checked (a date,
// a UUID) and quoted; none when either is not what it should be.
std::optional<QString> keysetCondition(const QString& keyColumn, const QString& receivedText, const QString& key);

// Takes the page of rows a reply holds in with `take`, on the pool: parsing
// a page of a thousand rows is too long a hold for the transport's thread.
// Back there, while `context` lives, runs what the page left to do and then
// `done`; a reply that is no list of rows, or a row `take` refuses, makes
// the table unreadable. A read whose context went ends unheard.
void takeInBackground(const Handle& store, const QString& table, HTTPTransport::Response reply, PageRows take,
                      const QPointer<const QObject>& context, Done<void> done);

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
// Takes pages of whole rows into `rows`, which only the read touches until
// it is done.
template <typename Row> PageRows decodedInto(const std::shared_ptr<QList<Row>>& rows)
{
    return [rows](const QJsonArray& page) -> std::expected<PageLanded, ReadFailure> {
        for (qsizetype i = 0; i < page.size(); ++i) {
            auto row = Row::read(page.at(i), {QString::number(rows->size())});
            if (!row)
                return std::unexpected(row.error());
            rows->append(std::move(*row));
        }
        return PageLanded{};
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
