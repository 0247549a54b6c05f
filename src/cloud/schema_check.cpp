#include "cloud/schema_check.h"

#include "account/json_fields.h"

#include <QJsonArray>
#include <QPointer>

namespace CloudStore {
namespace {

// The versions of a ledger reply, newest first as asked.
std::expected<std::optional<qint64>, ReadFailure> firstVersion(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    if (!value->isArray())
        return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = {}, .detail = {}});
    const QJsonArray rows = value->toArray();
    if (rows.isEmpty())
        return std::nullopt;
    const QJsonValue version = rows.first().toObject().value(QStringLiteral("version"));
    if (!version.isDouble())
        return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::wrongType,
                                           .path = {QStringLiteral("0"), QStringLiteral("version")},
                                           .detail = {}});
    return version.toInteger();
}

} // namespace

void checkSchema(const Handle& store, const QObject* context, Done<std::optional<qint64>> done)
{
    const QPointer<const QObject> guard(context);
    store.auth->bearerToken(context, [store, guard, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(SyncError{token.error()}));
        const std::optional<QUrl> url = tableAddress(store, QStringLiteral("schema_migrations"),
                                                     {{QStringLiteral("select"), QStringLiteral("version")},
                                                      {QStringLiteral("order"), QStringLiteral("version.desc")},
                                                      {QStringLiteral("limit"), QStringLiteral("1")}});
        if (!url)
            return done(std::nullopt);
        if (!guard)
            return;
        const HTTPTransport::Request request = readRequest(store, *url, *token);
        send(store, request, guard, [done](std::expected<HTTPTransport::Response, SyncError> reply) {
            if (!reply) {
                const SupabaseError* refusal = reply.error().backend();
                if (refusal && refusal->kind == SupabaseError::Kind::rejected && refusal->status == 404)
                    return done(std::nullopt);
                return done(std::unexpected(reply.error()));
            }
            const auto version = firstVersion(reply->body);
            if (!version)
                return done(std::unexpected(SyncError{SupabaseError{.kind = SupabaseError::Kind::unreadable,
                                                                    .read = version.error(),
                                                                    .view = QStringLiteral("schema_migrations")}}));
            done(*version);
        });
    });
}

} // namespace CloudStore
