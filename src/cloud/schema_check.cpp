#include "cloud/schema_check.h"

#include "account/json_fields.h"

#include <QJsonArray>
#include <QPointer>

namespace CloudStore {
namespace {

// The newest step of a ledger reply, oldest first as asked, that has every
// step from the ledger's first up to it. A file that the platform refused on
// its own leaves a gap that later files do not fill: the database has not
// had what lies past it.
std::expected<std::optional<qint64>, ReadFailure> newestInTurn(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    if (!value->isArray())
        return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = {}, .detail = {}});
    const QJsonArray rows = value->toArray();
    std::optional<qint64> newest;
    for (qsizetype at = 0; at < rows.size(); ++at) {
        const QJsonValue version = rows.at(at).toObject().value(QStringLiteral("version"));
        if (!version.isDouble())
            return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::wrongType,
                                               .path = {QString::number(at), QStringLiteral("version")},
                                               .detail = {}});
        if (newest && version.toInteger() != *newest + 1)
            break;
        newest = version.toInteger();
    }
    return newest;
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
                                                      {QStringLiteral("order"), QStringLiteral("version.asc")}});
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
            const auto version = newestInTurn(reply->body);
            if (!version)
                return done(std::unexpected(SyncError{SupabaseError{.kind = SupabaseError::Kind::unreadable,
                                                                    .read = version.error(),
                                                                    .view = QStringLiteral("schema_migrations")}}));
            done(*version);
        });
    });
}

} // namespace CloudStore
