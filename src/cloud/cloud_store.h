#pragma once

#include "account/supabase_auth.h"
#include "cloud/sync_error.h"
#include "platform/http_transport.h"

#include <QUrl>

#include <optional>

// The cloud sync engine: operations over one handle, made afresh wherever a
// sync step is needed. Every request goes to the account's row tables or its
// storage with the session's bearer token; nothing is retried; every operation
// runs on the interface thread and calls `done` once while its context lives.
namespace CloudStore {

enum class DownloadsFiles { no, yes };

struct Handle {
    SupabaseAuth* auth = nullptr;
    HTTPTransport* transport = nullptr;
    // Whether a round ends by fetching the attachment files this computer lacks.
    DownloadsFiles downloadsFiles = DownloadsFiles::yes;
};

// The account's schema, named on every row request.
inline constexpr char schema[] = "tavrbench";
// How long any request may take.
inline constexpr std::chrono::seconds requestTimeout{60};

// Sets the three headers every backend request carries, replacing any earlier
// value: the anonymous key, the bearer token and the JSON content type.
void authorize(HTTPTransport::Request& request, const Handle& store, const QString& token);
// A GET of `url` in the account's schema, authorized with `token`.
HTTPTransport::Request readRequest(const Handle& store, const QUrl& url, const QString& token);
// The row table's address with these query items; none without a backend.
std::optional<QUrl> tableAddress(const Handle& store, const QString& table,
                                 const QList<std::pair<QString, QString>>& query);
// Sends one request. A status from 200 to 299 gives the response; any other
// is refused with the body as its text (none when it is not UTF-8); a request
// without an answer fails as the transport says.
void send(const Handle& store, const HTTPTransport::Request& request, const QObject* context,
          Done<HTTPTransport::Response> done);

} // namespace CloudStore
