/*
 * Holds the two steps of a two-stage table read that need no row type. pageVersions turns a light
 * page into id and version pairs, from which readPastMark picks the rows it lacks. readRowsByID
 * then fetches those in full, handing each reply to the caller's page handler.
 */
#include "cloud/read_past_mark.h"

#include "cloud/run_in_turn.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <QJsonObject>
#include <QPointer>

namespace CloudStore {

std::expected<QList<std::pair<QUuid, qint64>>, ReadFailure> pageVersions(const QJsonArray& page)
{
    QList<std::pair<QUuid, qint64>> versions;
    versions.reserve(page.size());
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QJsonObject row = page.at(i).toObject();
        const std::optional<QUuid> id = parseUuid(row.value(QLatin1String("id")).toString());
        const std::optional<QDateTime> changed = parseInternetDate(row.value(QLatin1String("updated_at")).toString());
        // One bad row fails the whole page, with its zero-based index as the path: a bad third row
        // gives "2".
        if (!id || !changed)
            return std::unexpected(
                ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = {QString::number(i)}, .detail = {}});
        versions.append({*id, changed->toMSecsSinceEpoch()});
    }
    return versions;
}

void readRowsByID(const Handle& store, const QString& table, const QList<QUuid>& ids, const QString& token,
                  const QObject* context, PageRows take, Done<void> done)
{
    constexpr qsizetype idsPerRequest = 100;
    const QPointer<const QObject> guard(context);
    QList<Step> steps;
    // 250 ids make requests of 100, 100 and 50, all built before the first is sent, so a missing
    // address ends the call with nothing read. Receipt order holds within one request, not across
    // them.
    for (qsizetype start = 0; start < ids.size(); start += idsPerRequest) {
        QStringList texts;
        for (const QUuid& id : ids.mid(start, idsPerRequest))
            texts.append(uuidText(id));
        const std::optional<QUrl> url =
            tableAddress(store, table,
                         {{QStringLiteral("select"), QStringLiteral("*")},
                          {QStringLiteral("id"), QStringLiteral("in.(") + texts.join(QLatin1Char(',')) + u')'},
                          {QStringLiteral("order"), QStringLiteral("received_at.asc,id.asc")}});
        if (!url)
            return done(std::unexpected(SyncError{SupabaseError::of(SupabaseError::Kind::notConfigured)}));
        const HTTPTransport::Request request = readRequest(store, *url, token);
        steps.append([store, request, table, take, guard](StepEnd end) {
            send(store, request, guard,
                 [store, table, take, guard, end](std::expected<HTTPTransport::Response, SyncError> reply) {
                     if (!reply)
                         return end(reply.error());
                     // The step's end travels with the page, so the next request waits for its
                     // handling, not just its arrival.
                     takeInBackground(store, table, std::move(*reply), take, guard, endingStep<void>(end));
                 });
        });
    }
    runInTurn(std::move(steps), context, std::move(done));
}

} // namespace CloudStore
