#include "cloud/marks_past_own_rows.h"

#include "cloud/run_in_turn.h"
#include "cloud/table_read.h"
#include "platform/iso_date.h"
#include "platform/steady_time.h"
#include "platform/uuid_text.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace CloudStore {
namespace {

// The versions the pull read of one table, whole or as versions alone. Only
// a table whose push is walked past asks: noting every row of a first sync's
// pull holds the interface thread for long.
QHash<QUuid, qint64> pulledVersions(const Pulled& pulled, const QString& table)
{
    RowVersions versions;
    versions.insert(table, pulled.held.value(table));
    const auto note = [&versions, &table](const auto& rows) {
        if (table == QLatin1String(std::remove_cvref_t<decltype(rows)>::value_type::table))
            noteVersions(versions, rows);
    };
    pulled.batch.forEachRecordTable(note);
    note(pulled.files);
    return versions.value(table);
}

// Where a table's walk through its receipts is.
struct Walk {
    std::optional<QDateTime> lastKnown;
    bool stopped = false;
};

// Whether the row is in a version that this computer holds already.
bool known(const QJsonObject& row, const QHash<QUuid, qint64>& pushed, const QHash<QUuid, qint64>& pulled)
{
    const std::optional<QUuid> id = parseUuid(row.value(QLatin1String("id")).toString());
    const std::optional<QDateTime> changed = parseInternetDate(row.value(QLatin1String("updated_at")).toString());
    if (!id || !changed)
        return false;
    const qint64 version = changed->toMSecsSinceEpoch();
    return pushed.value(*id, -1) == version || pulled.value(*id, -1) == version;
}

// One table's move past the rows this computer's push wrote to it.
struct TableMove {
    Handle store;
    QString table;
    std::shared_ptr<Marks> marks;
    QHash<QUuid, qint64> pushed;
    QHash<QUuid, qint64> pulled;
    std::optional<std::chrono::milliseconds> answeredAt;
    std::optional<OwnReceipts> receipts;
    QString token;
    QPointer<const QObject> guard;

    std::optional<QDateTime> mark() const
    {
        return marks->received.contains(table) ? std::optional(marks->received.value(table)) : std::nullopt;
    }

    // Moves the mark to where the walk got, on past its last row by as far
    // as this computer's steady clock moved from the write's answer to
    // `readFrom` when nothing unknown followed: a wall clock stepped forward
    // in between would move it past what the backend's clock reached.
    void settle(const Walk& walk, std::chrono::milliseconds readFrom) const
    {
        if (!walk.lastKnown)
            return;
        const qint64 settled = walk.stopped || !answeredAt ? 0
                                                           : std::clamp(qint64((readFrom - *answeredAt).count()),
                                                                        qint64(0), qint64(markOverlapSeconds) * 1000);
        const QDateTime moved = walk.lastKnown->addMSecs(settled);
        const std::optional<QDateTime> from = mark();
        if (!from || moved > *from)
            marks->received.insert(table, moved);
    }

    // Walks the rows from the mark on that pass `bounds`, in order of
    // receipt, up to the first in a version this computer does not hold.
    void walk(const QueryFilters& bounds, std::function<void(std::shared_ptr<Walk>, bool)> done) const
    {
        auto walk = std::make_shared<Walk>();
        const PageRows take = [walk, pushed = pushed,
                               pulled = pulled](const QJsonArray& page) -> std::expected<PageLanded, ReadFailure> {
            for (const QJsonValue& value : page) {
                if (walk->stopped)
                    return PageLanded{};
                const QJsonObject row = value.toObject();
                const std::optional<QDateTime> received =
                    parseInternetDate(row.value(QLatin1String("received_at")).toString());
                if (!received || !known(row, pushed, pulled)) {
                    walk->stopped = true;
                    return PageLanded{};
                }
                walk->lastKnown = received;
            }
            return PageLanded{};
        };
        readPages(store, table, mark(), bounds, QStringLiteral("id"), QStringLiteral("id,updated_at,received_at"),
                  token, guard, take,
                  [walk, done = std::move(done)](std::expected<std::optional<QDateTime>, SyncError> read) {
                      done(walk, bool(read));
                  });
    }

    // The walk over every row from the mark on: the rows' own receipts are
    // not at hand, or do not account for what the table holds among them.
    void walkWhole(StepEnd end) const
    {
        const std::chrono::milliseconds readFrom = SteadyTime::now();
        walk({}, [self = *this, readFrom, end](const std::shared_ptr<Walk>& walk, bool read) {
            if (read)
                self.settle(*walk, readFrom);
            end(std::nullopt);
        });
    }

    // With the receipts the backend stamped on the push's rows, only what
    // lies before the first of them is walked. From the first to the last
    // receipt the table must hold just as many rows as the push wrote: a
    // row written elsewhere among them, or one of them written again since,
    // makes the count differ, and the whole walk decides. Rows after the
    // last receipt are none of this computer's, so the mark stops at it
    // when there are any.
    void walkBeforeOwnRows(StepEnd end) const
    {
        walk({{QStringLiteral("received_at"), QStringLiteral("lt.") + receipts->first}},
             [self = *this, end](const std::shared_ptr<Walk>& walk, bool read) {
                 if (!read)
                     return end(std::nullopt);
                 if (walk->stopped) {
                     self.settle(*walk, SteadyTime::now());
                     return end(std::nullopt);
                 }
                 const QueryFilters span{{QStringLiteral("received_at"), QStringLiteral("gte.") + self.receipts->first},
                                         {QStringLiteral("received_at"), QStringLiteral("lte.") + self.receipts->last}};
                 countRows(self.store, self.table, span, self.token, self.guard,
                           [self, walk, end](std::expected<qint64, SyncError> among) {
                               if (!among)
                                   return end(std::nullopt);
                               if (*among != self.receipts->rows)
                                   return self.walkWhole(end);
                               self.countAfterOwnRows(*walk, end);
                           });
             });
    }

    void countAfterOwnRows(Walk walk, StepEnd end) const
    {
        const std::chrono::milliseconds readFrom = SteadyTime::now();
        const QueryFilters after{{QStringLiteral("received_at"), QStringLiteral("gt.") + receipts->last}};
        countRows(store, table, after, token, guard,
                  [self = *this, walk, readFrom, end](std::expected<qint64, SyncError> later) mutable {
                      if (!later)
                          return end(std::nullopt);
                      walk.lastKnown = parseInternetDate(self.receipts->last);
                      walk.stopped = *later > 0;
                      self.settle(walk, readFrom);
                      end(std::nullopt);
                  });
    }
};

Step moveStep(TableMove move)
{
    return [move = std::move(move)](StepEnd end) {
        if (move.receipts)
            return move.walkBeforeOwnRows(std::move(end));
        move.walkWhole(std::move(end));
    };
}

} // namespace

void markPastOwnRows(const Handle& store, const Marks& marks, const Pushed& pushed, const Pulled& pulled,
                     const QString& token, const QObject* context, std::function<void(Marks)> done)
{
    auto moved = std::make_shared<Marks>(marks);
    const QPointer<const QObject> guard(context);
    QList<Step> steps;
    // Rows of a smaller push lie within the overlap that the next read goes
    // back by anyway.
    for (auto it = pushed.versions.cbegin(); it != pushed.versions.cend(); ++it)
        if (it.value().size() > rowsPerPage) {
            const QString& table = it.key();
            steps.append(moveStep(TableMove{
                .store = store,
                .table = table,
                .marks = moved,
                .pushed = it.value(),
                .pulled = pulledVersions(pulled, table),
                .answeredAt =
                    pushed.answeredAt.contains(table) ? std::optional(pushed.answeredAt.value(table)) : std::nullopt,
                .receipts =
                    pushed.receipts.contains(table) ? std::optional(pushed.receipts.value(table)) : std::nullopt,
                .token = token,
                .guard = guard}));
        }
    runInTurn(std::move(steps), context, [moved, done = std::move(done)](std::optional<SyncError>) { done(*moved); });
}

} // namespace CloudStore
