/*
 * Reads and writes the account's row tables over the backend's REST interface. A read comes in
 * with a token from its caller, while a write asks the session for one itself; both build their
 * URL with tableAddress and answer through a `done` callback. Paged reads share one PagedRead:
 * nextPage sends a request, hands the reply to `take`, then either ends the read or calls itself
 * again, so a page is asked for only after the one before it was taken.
 */
#include "account/tavrin_client.h"

#include "account/content_range_total.h"
#include "account/json_fields.h"

#include <QJsonDocument>

namespace {

// Reads name the schema in "Accept-Profile" and writes in "Content-Profile", the two headers
// PostgREST looks at for each kind of request.
const QByteArray schema = "tavrbench";

// A refusal names its table and carries the body as the message.
SupabaseError refusal(const QString& table, const HTTPTransport::Response& response)
{
    // The braces fill a WebReply by position, so body must stay ahead of status in that struct.
    SupabaseError error = TavrinClient::bodyRefusal({response.body, response.status});
    error.view = table;
    return error;
}

} // namespace

// The progress of one paged read, held by shared_ptr because each reply callback needs it after
// the call that sent the request has returned.
struct TavrinClient::PagedRead {
    QString table;
    QString order;
    QString token;
    // Turns null when the object is destroyed, which nextPage checks before sending.
    QPointer<const QObject> context;
    PageTaker take;
    Done<void> done;
    // Rows taken so far, which is also the offset of the next page.
    qsizetype rows = 0;
    // Empty until a reply's Content-Range yields a total. While it is empty, each request asks for
    // the count.
    std::optional<qint64> total;
    int pages = 0;
};

// For a reply with a good status whose body could not be taken as rows; a refused request goes
// through refusal instead.
SupabaseError TavrinClient::readFailure(const QString& table, const ReadFailure& failure)
{
    SupabaseError error{.kind = SupabaseError::Kind::unreadable, .read = failure};
    error.view = table;
    return error;
}

std::optional<QUrl> TavrinClient::tableAddress(const QString& table,
                                               const QList<std::pair<QString, QString>>& query) const
{
    std::optional<QUrl> url = BackendConfig::address(m_auth->config().baseURL, QStringLiteral("rest/v1/") + table);
    // With no query items the address stays bare, as for a write without an id.
    if (!url || query.isEmpty())
        return url;
    // Each value percent-encoded whole, a "+" included, so the backend reads
    // it as a plus rather than a blank.
    QByteArrayList items;
    // For example, select with the value "*" becomes "select=%2A", and a comma in an order list
    // becomes "%2C".
    for (const auto& [name, value] : query)
        items.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    // The text is already encoded and so pure ASCII; StrictMode makes QUrl take it as it stands
    // instead of correcting it.
    url->setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    return url;
}

void TavrinClient::get(const QString& table, const QList<std::pair<QString, QString>>& query, const QString& token,
                       Count count, const QObject* context, Done<HTTPTransport::Response> done) const
{
    const std::optional<QUrl> url = tableAddress(table, query);
    // Here `done` runs before get returns, so a caller must be ready for an answer during the call
    // itself.
    if (!url)
        return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
    HTTPTransport::Request request{.url = *url,
                                   .method = "GET",
                                   .headers = {{"apikey", m_auth->config().anonKey},
                                               {"Authorization", "Bearer " + token.toUtf8()},
                                               {"Content-Type", "application/json"},
                                               {"Accept-Profile", schema}},
                                   .body = {},
                                   .timeout = m_auth->timeout()};
    // Asks PostgREST to put the table's full row count after the slash in Content-Range, which
    // nextPage reads as the total.
    if (count == Count::exact)
        request.headers.append(HTTPTransport::Header("Prefer", "count=exact"));
    m_transport->send(request, context,
                      [table, done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> reply) {
                          if (!reply)
                              return done(std::unexpected(
                                  SupabaseError{.kind = SupabaseError::Kind::transport, .transport = reply.error()}));
                          if (!TavrinClient::isSuccess(reply->status))
                              return done(std::unexpected(refusal(table, *reply)));
                          done(*reply);
                      });
}


void TavrinClient::fetchAllRows(const QString& table, const QString& order, const QString& token,
                                const QObject* context, Done<QJsonArray> done) const
{
    // Shared between the two callbacks below: the first fills it page by page, the second gives it
    // away at the end.
    auto rows = std::make_shared<QJsonArray>();
    fetchPages(
        table, order, token, context,
        [rows](const HTTPTransport::Response& reply, qsizetype) -> std::expected<qsizetype, ReadFailure> {
            const auto page = JsonFields::parseRows(reply.body);
            if (!page)
                return std::unexpected(page.error());
            for (const QJsonValue& row : *page)
                rows->append(row);
            // The size of this page alone; nextPage adds it to the running count.
            return page->size();
        },
        [rows, done = std::move(done)](std::expected<void, SupabaseError> fetched) {
            if (!fetched)
                return done(std::unexpected(fetched.error()));
            done(std::move(*rows));
        });
}

void TavrinClient::fetchPages(const QString& table, const QString& order, const QString& token,
                              const QObject* context, PageTaker take, Done<void> done) const
{
    nextPage(std::make_shared<PagedRead>(PagedRead{.table = table,
                                                   .order = order,
                                                   .token = token,
                                                   .context = context,
                                                   .take = std::move(take),
                                                   .done = std::move(done),
                                                   .rows = 0,
                                                   .total = std::nullopt,
                                                   .pages = 0}));
}

// With 2500 rows and pages of 1000, the offsets are 0, 1000 and 2000; the third reply brings 500
// rows, the count reaches the total and the read ends.
void TavrinClient::nextPage(std::shared_ptr<PagedRead> read) const
{
    // With the context gone the read stops silently, and `done` is not called.
    if (!read->context)
        return;
    // Each page is a separate query, so the order must be the same every time, or rows could
    // repeat or go missing between offsets.
    const QList<std::pair<QString, QString>> query{{QStringLiteral("select"), QStringLiteral("*")},
                                                   {QStringLiteral("order"), read->order},
                                                   {QStringLiteral("limit"), QString::number(pageSize)},
                                                   {QStringLiteral("offset"), QString::number(read->rows)}};
    // The reply may arrive after this client value is gone, so the callback holds a copy, which is
    // just two pointers.
    const TavrinClient client = *this;
    get(read->table, query, read->token, read->total ? Count::none : Count::exact, read->context,
        [client, read](std::expected<HTTPTransport::Response, SupabaseError> reply) {
            // A failed page drops the pages before it: a read is whole or nothing.
            if (!reply)
                return read->done(std::unexpected(reply.error()));
            // The count has not been raised yet, so it is the index of this page's first row.
            const auto size = read->take(*reply, read->rows);
            if (!size)
                return read->done(std::unexpected(readFailure(read->table, size.error())));
            if (!read->total)
                read->total = contentRangeTotal(reply->header("Content-Range"));
            read->rows += *size;
            ++read->pages;
            // Once a total is known, a short page does not end the read: if 500 rows come back
            // where 1000 were asked for, the next request starts at offset 500. Without a total, a
            // short page is taken as the last.
            const bool finished = *size == 0 || (read->total && read->rows >= *read->total)
                                  || (!read->total && *size < pageSize) || read->pages >= maxPages;
            if (finished)
                return read->done({});
            client.nextPage(read);
        });
}

// Sends one request with no limit, offset or count, so it suits tables whose rows fit in a single
// reply.
void TavrinClient::fetchRowsOnce(const QString& table, const QString& token, const QObject* context,
                                 Done<QJsonArray> done, const Filter& filter) const
{
    get(table, Filter{{QStringLiteral("select"), QStringLiteral("*")}} + filter, token, Count::none, context,
        [table, done = std::move(done)](std::expected<HTTPTransport::Response, SupabaseError> reply) {
            if (!reply)
                return done(std::unexpected(reply.error()));
            const auto rows = JsonFields::parseRows(reply->body);
            if (!rows)
                return done(std::unexpected(readFailure(table, rows.error())));
            done(*rows);
        });
}

// Runs in order: token, address, request. Without `id` the address carries no filter, which suits
// a POST; a PATCH or DELETE needs the id to stay on one row.
void TavrinClient::writeRows(const QByteArray& method, const QString& table, const std::optional<QUuid>& id,
                             const std::optional<QJsonObject>& body, const QObject* context, Done<void> done) const
{
    const TavrinClient client = *this;
    // The token may come later, so the context is watched rather than kept as a bare pointer.
    const QPointer<const QObject> guard(context);
    m_auth->bearerToken(context, [client, method, table, id, body, guard,
                                  done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(token.error()));
        QList<std::pair<QString, QString>> query;
        // PostgREST reads "id=eq.<uuid>" as the row whose id equals it. QUuid's default text has
        // braces around it, which are left out here.
        if (id)
            query.append({QStringLiteral("id"), QStringLiteral("eq.") + id->toString(QUuid::WithoutBraces).toLower()});
        const std::optional<QUrl> url = client.tableAddress(table, query);
        if (!url)
            return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
        // "return=minimal" asks for no rows back, so success is judged by the status alone. A
        // missing body, as in a DELETE, is sent as empty bytes.
        const HTTPTransport::Request request{
            .url = *url,
            .method = method,
            .headers = {{"apikey", client.m_auth->config().anonKey},
                        {"Authorization", "Bearer " + token->toUtf8()},
                        {"Content-Type", "application/json"},
                        {"Content-Profile", schema},
                        {"Prefer", "return=minimal"}},
            .body = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray(),
            .timeout = client.m_auth->timeout()};
        if (!guard)
            return;
        // `done` is copied, not moved, because the captures of this non-mutable lambda are const.
        client.m_transport->send(request, guard, [table, done](std::expected<HTTPTransport::Response, TransportError> reply) {
            if (!reply)
                return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::transport, .transport = reply.error()}));
            if (!TavrinClient::isSuccess(reply->status))
                return done(std::unexpected(refusal(table, *reply)));
            done({});
        });
    });
}
