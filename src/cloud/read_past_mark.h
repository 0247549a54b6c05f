#pragma once

#include "cloud/held_versions.h"
#include "cloud/table_read.h"
#include "platform/iso_date.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <ranges>

namespace CloudStore {

// The ids and versions of a page read as "id,updated_at"; a row without
// either breaks the page.
std::expected<QList<std::pair<QUuid, qint64>>, ReadFailure> pageVersions(const QJsonArray& page);

// Reads whole the rows of `table` whose "id" is one of `ids`, a hundred to a
// request, one request after another; each page goes to `take`. The first
// failure ends it.
void readRowsByID(const Handle& store, const QString& table, const QList<QUuid>& ids, const QString& token,
                  const QObject* context, PageRows take, Done<void> done);

// The rows of `table` received after `mark` less the overlap, as `readTable`
// gives them, but read first as ids, versions and receipts: a row of the
// overlap before the mark in a version this computer holds comes back in
// `held`, and only the others are read whole, by their ids when they are
// few, else as every row from the first of them on. A row received from the
// mark on was written since the last read, whatever its version, so it comes
// whole. A row changed again after the first read is the next round's: the
// newest receipt is that read's.
template <typename Row>
void readPastMark(const Handle& store, const QString& table, const QDateTime& mark, const HeldVersions& heldHere,
                  const QString& token, const QObject* context, Done<TableRead<Row>> done)
{
    struct Read {
        std::shared_ptr<QList<Row>> rows = std::make_shared<QList<Row>>();
        QHash<QUuid, qint64> held;
        QList<QUuid> wanted;
        std::optional<QString> firstWanted;
        std::optional<QDateTime> newest;
    };
    auto read = std::make_shared<Read>();
    // The page is read on the pool; which of its rows this computer holds
    // is asked on the read's thread, where the bench lives.
    const PageRows sorted = [read, table, mark,
                             heldHere](const QJsonArray& page) -> std::expected<PageLanded, ReadFailure> {
        auto versions = pageVersions(page);
        if (!versions)
            return std::unexpected(versions.error());
        QStringList receipts;
        receipts.reserve(page.size());
        for (const QJsonValue& row : page)
            receipts.append(row.toObject().value(QLatin1String("received_at")).toString());
        // The rows come in order of receipt, so those from the mark on follow
        // all the others. To the millisecond, a receipt at the mark counts as
        // after it.
        const auto split = std::ranges::partition_point(receipts, [&mark](const QString& receipt) {
            const std::optional<QDateTime> received = parseInternetDate(receipt);
            return received && *received < mark;
        });
        const qsizetype fromMark = split - receipts.begin();
        return [read, table, heldHere, fromMark, versions = std::move(*versions), receipts = std::move(receipts)] {
            QList<QUuid> ids;
            ids.reserve(versions.size());
            for (const auto& [id, version] : versions)
                ids.append(id);
            const QHash<QUuid, qint64> here = heldHere(table, ids);
            for (qsizetype i = 0; i < versions.size(); ++i) {
                const auto& [id, version] = versions.at(i);
                if (i < fromMark && here.value(id, -1) == version) {
                    read->held.insert(id, version);
                    continue;
                }
                if (!read->firstWanted)
                    read->firstWanted = receipts.at(i);
                read->wanted.append(id);
            }
        };
    };
    // A row read whole speaks for itself.
    const auto finish = [read, done](const std::optional<QDateTime>& newest) {
        for (const Row& row : *read->rows)
            read->held.remove(row.id);
        done(TableRead<Row>{.rows = std::move(*read->rows), .newest = newest, .held = std::move(read->held)});
    };
    const QPointer<const QObject> guard(context);
    readPages(store, table, mark, {}, QStringLiteral("id"), QStringLiteral("id,updated_at,received_at"), token, context,
              sorted, [=](std::expected<std::optional<QDateTime>, SyncError> versions) {
                  if (!versions)
                      return done(std::unexpected(versions.error()));
                  read->newest = *versions;
                  if (read->wanted.isEmpty())
                      return finish(read->newest);
                  if (read->wanted.size() <= rowsPerPage)
                      return readRowsByID(store, table, read->wanted, token, guard, decodedInto(read->rows),
                                          [=](std::expected<void, SyncError> wanted) {
                                              if (!wanted)
                                                  return done(std::unexpected(wanted.error()));
                                              finish(read->newest);
                                          });
                  // A receipt the backend's text does not give reads from the mark.
                  const std::optional<QString> from =
                      read->firstWanted && parseInternetDate(*read->firstWanted) ? read->firstWanted : std::nullopt;
                  readPages(store, table, from ? std::nullopt : std::optional(mark),
                            from ? QueryFilters{{QStringLiteral("received_at"), QStringLiteral("gte.") + *from}}
                                 : QueryFilters{},
                            QStringLiteral("id"), QStringLiteral("*"), token, guard, decodedInto(read->rows),
                            [=](std::expected<std::optional<QDateTime>, SyncError> whole) {
                                if (!whole)
                                    return done(std::unexpected(whole.error()));
                                finish(!whole->has_value()         ? read->newest
                                       : !read->newest.has_value() ? *whole
                                                                   : std::optional(std::max(**whole, *read->newest)));
                            });
              });
}

} // namespace CloudStore
