#include "cloud/table_read.h"

#include "account/content_range_total.h"
#include "account/json_fields.h"
#include "cloud/cloud_rows.h"
#include "platform/background_work.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <QPointer>

namespace CloudStore {
namespace {

struct PagedRead {
    Handle store;
    QString table;
    std::optional<QDateTime> mark;
    QueryFilters bounds;
    QString keyColumn;
    QString columns;
    QString token;
    QPointer<const QObject> context;
    PageRows take;
    Done<std::optional<QDateTime>> done;
    qsizetype gathered = 0;
    std::optional<QDateTime> newest;
    std::optional<CloudRows::Receipt> cursor;
    int pages = 0;
    std::optional<qint64> total;
};

SyncError unreadable(const QString& table, const ReadFailure& failure)
{
    return SyncError{SupabaseError{.kind = SupabaseError::Kind::unreadable, .read = failure, .view = table}};
}

// Where the read stands once the pool took a page in; whether another page
// follows.
bool followsOn(PagedRead& read, const QJsonArray& page)
{
    // Receipts the page's rows do not give leave the read without a cursor,
    // and so end it after this page.
    QList<CloudRows::Receipt> receipts;
    for (const QJsonValue& row : page) {
        auto receipt = CloudRows::Receipt::read(row, {});
        if (!receipt) {
            receipts.clear();
            break;
        }
        receipts.append(*receipt);
    }
    read.gathered += page.size();
    ++read.pages;
    for (const CloudRows::Receipt& receipt : receipts)
        if (const auto date = receipt.text ? parseInternetDate(*receipt.text) : std::nullopt)
            if (!read.newest || *date > *read.newest)
                read.newest = date;

    if (page.isEmpty())
        return false;
    if (read.total ? read.gathered >= *read.total : page.size() < rowsPerPage)
        return false;
    if (receipts.isEmpty())
        return false;
    const CloudRows::Receipt& last = receipts.last();
    if (!last.text || !last.key)
        return false;
    if (read.cursor && *read.cursor == last)
        return false;
    if (read.pages >= pagesPerRead)
        return false;
    read.cursor = last;
    return true;
}

void nextPage(const std::shared_ptr<PagedRead>& read)
{
    if (!read->context)
        return;
    QList<std::pair<QString, QString>> query{
        {QStringLiteral("select"), read->columns},
        {QStringLiteral("order"), QStringLiteral("received_at.asc,") + read->keyColumn + QStringLiteral(".asc")},
        {QStringLiteral("limit"), QString::number(rowsPerPage)}};
    if (read->cursor) {
        const std::optional<QString> condition = keysetCondition(
            read->keyColumn, read->cursor->text.value_or(QString()), read->cursor->key.value_or(QString()));
        // A cursor the backend's own texts cannot make safe ends the read.
        if (!condition)
            return read->done(read->newest);
        query.append({QStringLiteral("or"), *condition});
        // The bound alone as well lets the database start its walk of the
        // receipt index at the cursor, which it does not read out of the
        // "or". A millisecond lower, so that rounding the backend's finer
        // time to milliseconds never passes it.
        if (const auto cursorTime = parseInternetDate(read->cursor->text.value_or(QString())))
            query.append({QStringLiteral("received_at"), QStringLiteral("gte.") + isoMillis(cursorTime->addMSecs(-1))});
    } else if (read->mark) {
        query.append({QStringLiteral("received_at"),
                      QStringLiteral("gt.") + isoMillis(read->mark->addSecs(-markOverlapSeconds))});
    }
    query.append(read->bounds);
    const std::optional<QUrl> url = tableAddress(read->store, read->table, query);
    if (!url)
        return read->done(read->newest);
    HTTPTransport::Request request = readRequest(read->store, *url, read->token);
    if (read->pages == 0)
        request.headers.append(HTTPTransport::Header("Prefer", "count=exact"));
    send(read->store, request, read->context, [read](std::expected<HTTPTransport::Response, SyncError> reply) {
        if (!reply) {
            if (SupabaseError* refusal = std::get_if<SupabaseError>(&reply.error().failure))
                refusal->view = read->table;
            return read->done(std::unexpected(reply.error()));
        }
        if (read->pages == 0)
            read->total = contentRangeTotal(reply->header("Content-Range"));
        // The pool has the read to itself until the page is in.
        auto more = std::make_shared<bool>(false);
        PageRows take = [read, more](const QJsonArray& page) -> std::expected<PageLanded, ReadFailure> {
            auto landed = read->take(page);
            if (landed)
                *more = followsOn(*read, page);
            return landed;
        };
        takeInBackground(read->store, read->table, std::move(*reply), std::move(take), read->context,
                         [read, more](std::expected<void, SyncError> taken) {
                             if (!taken)
                                 return read->done(std::unexpected(taken.error()));
                             if (!*more)
                                 return read->done(read->newest);
                             nextPage(read);
                         });
    });
}

// The page of rows a reply holds, once `take` took it in: what it left for
// the read's thread. A reply that is no list of rows, or a row `take`
// refuses, makes the table unreadable.
std::expected<PageLanded, SyncError> takeRows(const QString& table, const HTTPTransport::Response& reply,
                                              const PageRows& take)
{
    const auto value = JsonFields::parse(reply.body);
    if (!value)
        return std::unexpected(unreadable(table, value.error()));
    if (!value->isArray())
        return std::unexpected(
            unreadable(table, ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = {}, .detail = {}}));
    auto taken = take(value->toArray());
    if (!taken)
        return std::unexpected(unreadable(table, taken.error()));
    return std::move(*taken);
}

} // namespace

void takeInBackground(const Handle& store, const QString& table, HTTPTransport::Response reply, PageRows take,
                      const QPointer<const QObject>& context, Done<void> done)
{
    runInBackground(
        store.transport,
        [table, reply = std::move(reply), take = std::move(take)] { return takeRows(table, reply, take); },
        [context, done = std::move(done)](std::expected<PageLanded, SyncError> landed) {
            if (!context)
                return;
            if (!landed)
                return done(std::unexpected(landed.error()));
            if (*landed)
                (*landed)();
            done({});
        });
}

std::optional<QString> keysetCondition(const QString& keyColumn, const QString& receivedText, const QString& key)
{
    if (!parseInternetDate(receivedText) || !parseUuid(key) || receivedText.contains(QLatin1Char('"')))
        return std::nullopt;
    const QString quoted = QLatin1Char('"') + receivedText + QLatin1Char('"');
    return QStringLiteral("(received_at.gt.") + quoted + QStringLiteral(",and(received_at.eq.") + quoted +
           QLatin1Char(',') + keyColumn + QStringLiteral(".gt.\"") + key + QStringLiteral("\"))");
}

void readPages(const Handle& store, const QString& table, const std::optional<QDateTime>& mark,
               const QueryFilters& bounds, const QString& keyColumn, const QString& columns, const QString& token,
               const QObject* context, PageRows take, Done<std::optional<QDateTime>> done)
{
    nextPage(std::make_shared<PagedRead>(PagedRead{.store = store,
                                                   .table = table,
                                                   .mark = mark,
                                                   .bounds = bounds,
                                                   .keyColumn = keyColumn,
                                                   .columns = columns,
                                                   .token = token,
                                                   .context = context,
                                                   .take = std::move(take),
                                                   .done = std::move(done)}));
}

void countRows(const Handle& store, const QString& table, const QueryFilters& filters, const QString& token,
               const QObject* context, Done<qint64> done)
{
    // One row at most comes back: the count is in the reply's range.
    QueryFilters query{{QStringLiteral("select"), QStringLiteral("id")},
                       {QStringLiteral("limit"), QStringLiteral("1")}};
    query.append(filters);
    const std::optional<QUrl> url = tableAddress(store, table, query);
    if (!url)
        return done(std::unexpected(SyncError{SupabaseError::of(SupabaseError::Kind::notConfigured)}));
    HTTPTransport::Request request = readRequest(store, *url, token);
    request.headers.append(HTTPTransport::Header("Prefer", "count=exact"));
    send(store, request, context,
         [table, done = std::move(done)](std::expected<HTTPTransport::Response, SyncError> reply) {
             if (!reply)
                 return done(std::unexpected(reply.error()));
             const std::optional<qint64> total = contentRangeTotal(reply->header("Content-Range"));
             if (!total)
                 return done(std::unexpected(
                     unreadable(table, ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = {}, .detail = {}})));
             done(*total);
         });
}

} // namespace CloudStore
