#pragma once

#include "cloud/held_versions.h"
#include "cloud/table_read.h"
#include "platform/iso_date.h"

#include <QPointer>

#include <algorithm>
#include <memory>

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
// gives them, but the rows of the overlap before the mark are read first as
// ids and versions only: of those, only the rows in a version this computer
// does not hold are read whole; the others come back in `held`. What came
// after the mark is read whole, last, so that a row read twice is the
// account's latest the second time.
template <typename Row>
void readPastMark(const Handle& store, const QString& table, const QDateTime& mark, const HeldVersions& heldHere,
                  const QString& token, const QObject* context, Done<TableRead<Row>> done)
{
    struct Read {
        std::shared_ptr<QList<Row>> rows = std::make_shared<QList<Row>>();
        QHash<QUuid, qint64> held;
        QList<QUuid> wanted;
        std::optional<QDateTime> newest;
    };
    auto read = std::make_shared<Read>();
    const PageRows sorted = [read, table, heldHere](const QJsonArray& page) -> std::expected<void, ReadFailure> {
        const auto versions = pageVersions(page);
        if (!versions)
            return std::unexpected(versions.error());
        QList<QUuid> ids;
        ids.reserve(versions->size());
        for (const auto& [id, version] : *versions)
            ids.append(id);
        const QHash<QUuid, qint64> here = heldHere(table, ids);
        for (const auto& [id, version] : *versions) {
            if (here.value(id, -1) == version)
                read->held.insert(id, version);
            else
                read->wanted.append(id);
        }
        return {};
    };
    const auto later = [](const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
        return !a ? b : !b ? a : std::optional(std::max(*a, *b));
    };
    const QString markText = isoMillis(mark);
    const QPointer<const QObject> guard(context);
    readPages(store, table, mark, {{QStringLiteral("received_at"), QStringLiteral("lte.") + markText}},
              QStringLiteral("id"), QStringLiteral("id,updated_at,received_at"), token, context, sorted,
              [=](std::expected<std::optional<QDateTime>, SyncError> window) {
                  if (!window)
                      return done(std::unexpected(window.error()));
                  read->newest = *window;
                  readRowsByID(store, table, read->wanted, token, guard, decodedInto(read->rows),
                               [=](std::expected<void, SyncError> wanted) {
                                   if (!wanted)
                                       return done(std::unexpected(wanted.error()));
                                   readPages(store, table, std::nullopt,
                                             {{QStringLiteral("received_at"), QStringLiteral("gt.") + markText}},
                                             QStringLiteral("id"), QStringLiteral("*"), token, guard,
                                             decodedInto(read->rows),
                                             [=](std::expected<std::optional<QDateTime>, SyncError> after) {
                                                 if (!after)
                                                     return done(std::unexpected(after.error()));
                                                 // A row read whole speaks for itself.
                                                 for (const Row& row : *read->rows)
                                                     read->held.remove(row.id);
                                                 done(TableRead<Row>{.rows = std::move(*read->rows),
                                                                     .newest = later(read->newest, *after),
                                                                     .held = std::move(read->held)});
                                             });
                               });
              });
}

} // namespace CloudStore
