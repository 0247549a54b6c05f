#include "cloud/cloud_store.h"

#include "account/tavrin_client.h"

namespace CloudStore {

void authorize(HTTPTransport::Request& request, const Handle& store, const QString& token)
{
    const auto set = [&request](const QByteArray& name, const QByteArray& value) {
        request.headers.removeIf([&name](const HTTPTransport::Header& header) {
            return header.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        request.headers.append(HTTPTransport::Header(name, value));
    };
    set("apikey", store.auth->config().anonKey);
    set("Authorization", "Bearer " + token.toUtf8());
    set("Content-Type", "application/json");
}

HTTPTransport::Request readRequest(const Handle& store, const QUrl& url, const QString& token)
{
    HTTPTransport::Request request{.url = url, .method = "GET", .headers = {}, .body = {}, .timeout = requestTimeout};
    authorize(request, store, token);
    request.headers.append(HTTPTransport::Header("Accept-Profile", schema));
    return request;
}

std::optional<QUrl> tableAddress(const Handle& store, const QString& table,
                                 const QList<std::pair<QString, QString>>& query)
{
    return TavrinClient(*store.auth, *store.transport).tableAddress(table, query);
}

void send(const Handle& store, const HTTPTransport::Request& request, const QObject* context,
          Done<HTTPTransport::Response> done)
{
    store.transport->send(request, context,
                          [done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> reply) {
                              if (!reply)
                                  return done(std::unexpected(SyncError{SupabaseError{
                                      .kind = SupabaseError::Kind::transport, .transport = reply.error()}}));
                              if (!TavrinClient::isSuccess(reply->status))
                                  return done(std::unexpected(
                                      SyncError{TavrinClient::bodyRefusal({reply->body, reply->status})}));
                              done(std::move(*reply));
                          });
}

} // namespace CloudStore
