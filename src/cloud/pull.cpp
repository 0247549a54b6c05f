#include "cloud/pull.h"

#include "account/json_fields.h"
#include "cloud/read_past_mark.h"
#include "cloud/run_together.h"
#include "cloud/table_read.h"

#include <QPointer>

namespace CloudStore {
namespace {

// A step that reads one table after its mark into `Pulled`. A table keyed by
// its records' ids, read from a mark, is read as versions first.
template <typename Row>
Step readStep(const Handle& store, const Marks& marks, const HeldVersions& held, const QString& token,
              const QObject* context, const std::shared_ptr<Pulled>& pulled, const QString& keyColumn,
              std::function<QList<Row>&(Pulled&)> into)
{
    const QString table = QString::fromLatin1(Row::table);
    const std::optional<QDateTime> mark =
        marks.received.contains(table) ? std::optional(marks.received.value(table)) : std::nullopt;
    const QPointer<const QObject> guard(context);
    return [=](StepEnd end) {
        Done<TableRead<Row>> taken = [=](std::expected<TableRead<Row>, SyncError> read) {
            if (!read)
                return end(read.error());
            into(*pulled) = std::move(read->rows);
            if (read->newest)
                pulled->newest.insert(table, *read->newest);
            if (!read->held.isEmpty())
                pulled->held.insert(table, std::move(read->held));
            end(std::nullopt);
        };
        if constexpr (requires(const Row& row) { row.id; })
            if (mark)
                return readPastMark<Row>(store, table, *mark, held, token, guard, std::move(taken));
        readTable<Row>(store, table, mark, keyColumn, token, guard, std::move(taken));
    };
}

} // namespace

void fetchSettings(const Handle& store, const QString& table, const QString& token, const QObject* context,
                   Done<QList<CloudRows::SettingsRow>> done)
{
    const std::optional<QUrl> url = tableAddress(store, table, {{QStringLiteral("select"), QStringLiteral("*")}});
    if (!url)
        return done(QList<CloudRows::SettingsRow>{});
    const HTTPTransport::Request request = readRequest(store, *url, token);
    send(store, request, context, [table, done = std::move(done)](std::expected<HTTPTransport::Response, SyncError> reply) {
        if (!reply)
            return done(std::unexpected(reply.error()));
        const auto value = JsonFields::parse(reply->body);
        auto rows = value ? CloudRows::readRows<CloudRows::SettingsRow>(*value, table)
                          : std::unexpected(RowsError{table, value.error()});
        if (!rows)
            return done(std::unexpected(SyncError{SupabaseError{
                .kind = SupabaseError::Kind::unreadable, .read = rows.error().read, .view = table}}));
        done(std::move(*rows));
    });
}

void pull(const Handle& store, const Marks& marks, const HeldVersions& held, const QString& token,
          const QObject* context, Done<Pulled> done)
{
    using namespace CloudRows;
    auto pulled = std::make_shared<Pulled>();
    const QString id = QStringLiteral("id");
    const QPointer<const QObject> guard(context);
    QList<Step> steps{
        readStep<CategoryRow>(store, marks, held, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.categories; }),
        readStep<ProjectRow>(store, marks, held, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.projects; }),
        readStep<TaskRow>(store, marks, held, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.tasks; }),
        readStep<RemoteRow>(store, marks, held, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.remotes; }),
        readStep<ReviewRow>(store, marks, held, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.reviews; }),
        readStep<PlannedDayRow>(store, marks, held, token, context, pulled, id,
                                [](Pulled& p) -> auto& { return p.batch.plannedDays; }),
        readStep<TimeEntryRow>(store, marks, held, token, context, pulled, id,
                               [](Pulled& p) -> auto& { return p.batch.timeEntries; }),
        readStep<TimeSessionRow>(store, marks, held, token, context, pulled, id,
                                 [](Pulled& p) -> auto& { return p.batch.timeSessions; }),
        readStep<TaskFileRow>(store, marks, held, token, context, pulled, id, [](Pulled& p) -> auto& { return p.files; }),
        readStep<TombstoneRow>(store, marks, held, token, context, pulled, QStringLiteral("record_id"),
                               [](Pulled& p) -> auto& { return p.batch.tombstones; }),
        [=](StepEnd end) {
            fetchSettings(store, QString::fromLatin1(SettingsRow::table), token, guard,
                          [=](std::expected<QList<SettingsRow>, SyncError> rows) {
                              if (!rows)
                                  return end(rows.error());
                              if (!rows->isEmpty())
                                  pulled->settings = rows->first();
                              end(std::nullopt);
                          });
        }};
    // Each read fills its own part of `pulled`, which the round applies in
    // the order of the tables once all have landed. A row whose parent no
    // read of this pull brought waits for it, as one written between two
    // reads made one after another always could.
    runTogether(std::move(steps), context, [pulled, done = std::move(done)](std::optional<SyncError> failure) {
        if (failure)
            return done(std::unexpected(std::move(*failure)));
        done(std::move(*pulled));
    });
}

void deletedRecordIDs(const Handle& store, const QObject* context, Done<QSet<QUuid>> done)
{
    const QPointer<const QObject> guard(context);
    store.auth->bearerToken(context, [store, guard, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(SyncError{token.error()}));
        if (!guard)
            return;
        readTable<CloudRows::TombstoneRow>(
            store, QString::fromLatin1(CloudRows::TombstoneRow::table), std::nullopt, QStringLiteral("record_id"), *token,
            guard, [done](std::expected<TableRead<CloudRows::TombstoneRow>, SyncError> read) {
                if (!read)
                    return done(std::unexpected(read.error()));
                QSet<QUuid> ids;
                for (const CloudRows::TombstoneRow& row : read->rows)
                    ids.insert(row.record_id);
                done(ids);
            });
    });
}

} // namespace CloudStore
