#include "cloud/pull.h"

#include "account/json_fields.h"
#include "cloud/run_in_turn.h"
#include "cloud/table_read.h"

#include <QPointer>

namespace CloudStore {
namespace {

// A step that reads one table after its mark into `Pulled`.
template <typename Row>
Step readStep(const Handle& store, const Marks& marks, const QString& token, const QObject* context,
              const std::shared_ptr<Pulled>& pulled, const QString& keyColumn,
              std::function<QList<Row>&(Pulled&)> into)
{
    const QString table = QString::fromLatin1(Row::table);
    const std::optional<QDateTime> mark =
        marks.received.contains(table) ? std::optional(marks.received.value(table)) : std::nullopt;
    const QPointer<const QObject> guard(context);
    return [=](StepEnd end) {
        readTable<Row>(store, table, mark, keyColumn, token, guard,
                       [=](std::expected<TableRead<Row>, SyncError> read) {
                           if (!read)
                               return end(read.error());
                           into(*pulled) = std::move(read->rows);
                           if (read->newest)
                               pulled->newest.insert(table, *read->newest);
                           end(std::nullopt);
                       });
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

void pull(const Handle& store, const Marks& marks, const QString& token, const QObject* context, Done<Pulled> done)
{
    using namespace CloudRows;
    auto pulled = std::make_shared<Pulled>();
    const QString id = QStringLiteral("id");
    const QPointer<const QObject> guard(context);
    QList<Step> steps{
        readStep<CategoryRow>(store, marks, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.categories; }),
        readStep<ProjectRow>(store, marks, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.projects; }),
        readStep<TaskRow>(store, marks, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.tasks; }),
        readStep<RemoteRow>(store, marks, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.remotes; }),
        readStep<ReviewRow>(store, marks, token, context, pulled, id, [](Pulled& p) -> auto& { return p.batch.reviews; }),
        readStep<PlannedDayRow>(store, marks, token, context, pulled, id,
                                [](Pulled& p) -> auto& { return p.batch.plannedDays; }),
        readStep<TimeEntryRow>(store, marks, token, context, pulled, id,
                               [](Pulled& p) -> auto& { return p.batch.timeEntries; }),
        readStep<TimeSessionRow>(store, marks, token, context, pulled, id,
                                 [](Pulled& p) -> auto& { return p.batch.timeSessions; }),
        readStep<TaskFileRow>(store, marks, token, context, pulled, id, [](Pulled& p) -> auto& { return p.files; }),
        readStep<TombstoneRow>(store, marks, token, context, pulled, QStringLiteral("record_id"),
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
    runInTurn(std::move(steps), context, [pulled, done = std::move(done)](std::optional<SyncError> failure) {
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
