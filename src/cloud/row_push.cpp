/*
 * Writes rows to the backend's tables and deletes them by key, and sorts refusals into those the
 * callers can act on. Both upserts go through sendWrite, which shares its request headers with
 * deleteRemote and turns a trigger's fault into an error for the table. The refusal predicates
 * read the backend's status and message text; upsertRows and upsertInHalves use them to choose
 * between failing, splitting the rows and setting one aside.
 */
#include "cloud/row_push.h"

#include "cloud/migration_refusal.h"
#include "cloud/run_in_turn.h"
#include "platform/log.h"

#include <QPointer>

namespace CloudStore {
namespace {

// The body starts empty, which suits a delete; sendWrite fills it in for an upsert.
HTTPTransport::Request writeRequest(const Handle& store, const QUrl& url, const QByteArray& method,
                                    const QString& token, const QByteArray& prefer)
{
    HTTPTransport::Request request{.url = url, .method = method, .headers = {}, .body = {}, .timeout = requestTimeout};
    authorize(request, store, token);
    // PostgREST takes the schema of a write from this header, not from the address.
    request.headers.append(HTTPTransport::Header("Content-Profile", schema));
    request.headers.append(HTTPTransport::Header("Prefer", prefer));
    return request;
}

// Sends one upsert; a refusal that names a trigger fault becomes
// `brokenTrigger` for the table.
void sendWrite(const Handle& store, const QByteArray& body, const QString& table,
               const QList<std::pair<QString, QString>>& query, const QByteArray& prefer, const QString& token,
               const QObject* context, Done<HTTPTransport::Response> done)
{
    const std::optional<QUrl> url = tableAddress(store, table, query);
    if (!url)
        return done(std::unexpected(SyncError{SupabaseError::of(SupabaseError::Kind::notConfigured)}));
    HTTPTransport::Request request = writeRequest(store, *url, "POST", token, prefer);
    request.body = body;
    send(store, request, context,
         [table, done = std::move(done)](std::expected<HTTPTransport::Response, SyncError> reply) {
             if (reply)
                 return done(std::move(*reply));
             const SupabaseError* refusal = reply.error().backend();
             // The kind and the message's presence are tested first, as the message is
             // dereferenced next. Other failures pass through unchanged, which keeps them
             // recognisable to refusedByRowSecurity.
             if (refusal && refusal->kind == SupabaseError::Kind::rejected && refusal->message &&
                 namesTriggerFault(*refusal->message)) {
                 qCCritical(lcCloud).noquote() << QStringLiteral("A trigger refused %1 (%2): %3")
                                                      .arg(table)
                                                      .arg(refusal->status)
                                                      .arg(refusalForLog(refusal->message));
                 return done(std::unexpected(SyncError{Problem::brokenTrigger(table)}));
             }
             done(std::unexpected(reply.error()));
         });
}

} // namespace

bool refusedByRowSecurity(const SyncError& error)
{
    const SupabaseError* refusal = error.backend();
    // PostgreSQL uses 42501 for missing privileges in general, so the policy wording is needed
    // too. The quotes match the code as a JSON string, not the same digits elsewhere. A match
    // makes upsertRows split the request, while any other error fails it whole.
    return refusal && refusal->kind == SupabaseError::Kind::rejected && (refusal->status == 401 || refusal->status == 403)
           && refusal->message && refusal->message->contains(QStringLiteral("\"42501\""))
           && refusal->message->contains(QStringLiteral("row-level security"));
}

bool refusedAsAnotherAccountsRecord(const SyncError& error)
{
    // The database's words for an upsert whose conflicting row fails the
    // update policy's visibility check; a row's own content failing a
    // check reads without "(USING expression)".
    const SupabaseError* refusal = error.backend();
    // refusedByRowSecurity must come first: its success proves that both the refusal and its
    // message exist, which the second test dereferences.
    return refusedByRowSecurity(error) && refusal->message->contains(QStringLiteral("(USING expression)"));
}

void sendUpsert(const Handle& store, const QByteArray& body, qsizetype rows, const QString& table, const QString& token,
                const QObject* context, Done<qint64> done)
{
    // With a minimal answer there are no rows to count, so the caller's count is reported on
    // success.
    sendWrite(store, body, table, {}, "resolution=merge-duplicates,return=minimal", token, context,
              [rows, done = std::move(done)](std::expected<HTTPTransport::Response, SyncError> reply) {
                  if (!reply)
                      return done(std::unexpected(reply.error()));
                  done(rows);
              });
}

void sendStampedUpsert(const Handle& store, const QByteArray& body, qsizetype rows, const QString& table,
                       const QString& token, const QObject* context, Done<Stamped> done)
{
    // The select narrows the returned representation to two columns, so the rows' full contents
    // don't come back.
    sendWrite(store, body, table, {{QStringLiteral("select"), QStringLiteral("id,received_at")}},
              "resolution=merge-duplicates,return=representation", token, context,
              [rows, guard = QPointer<const QObject>(context),
               done = std::move(done)](std::expected<HTTPTransport::Response, SyncError> reply) {
                  if (!reply)
                      return done(std::unexpected(reply.error()));
                  runInBackground(
                      QCoreApplication::instance(),
                      [answer = std::move(reply->body)] { return OwnReceipts::read(answer); },
                      [rows, guard, done](std::optional<OwnReceipts> receipts) {
                          // The work belongs to the application object, so it can outlive the
                          // caller's context; if that is gone, done isn't called. An answer that
                          // yields no receipts still counts as a successful write, with the
                          // receipts left empty.
                          if (guard)
                              done(Stamped{.rows = rows, .receipts = std::move(receipts)});
                      },
                      PoolPriority::userInitiated);
              });
}

void deleteRemote(const Handle& store, const QList<QUuid>& ids, const QString& table, const QString& keyColumn,
                  const QString& token, const QObject* context, Done<void> done)
{
    // The ids travel in the address, so this bounds its length: 100 ids of 36 characters with
    // their commas take 3699. For 230 ids the requests carry 100, 100 and 30.
    constexpr qsizetype chunk = 100;
    QList<Step> steps;
    const QPointer<const QObject> guard(context);
    for (qsizetype start = 0; start < ids.size(); start += chunk) {
        QStringList texts;
        for (const QUuid& id : ids.mid(start, chunk))
            texts.append(id.toString(QUuid::WithoutBraces).toLower());
        const std::optional<QUrl> url =
            tableAddress(store, table, {{keyColumn, QStringLiteral("in.(") + texts.join(QLatin1Char(',')) + u')'}});
        if (!url)
            continue;
        const HTTPTransport::Request request = writeRequest(store, *url, "DELETE", token, "return=minimal");
        // The guard is captured because a later step starts after earlier replies, by which time
        // the context may have been destroyed.
        steps.append([store, request, guard](StepEnd end) {
            send(store, request, guard, endingStep<HTTPTransport::Response>(end));
        });
    }
    runInTurn(std::move(steps), context, std::move(done));
}

} // namespace CloudStore
