#pragma once

#include "agentapi/http_response.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// One request of the local agent API, read from the bytes a connection has
// received so far. Only the narrow subset the API needs: one request per
// connection, a body by Content-Length only, no chunked transfer.
struct HTTPRequest {
    QString method;                  // first word of the request line, as sent
    QString path;                    // second word, query included, not percent-decoded
    QHash<QString, QString> headers; // lowercased names; the last of a repeated name wins
    QByteArray body;

    static constexpr qsizetype maxHeaderBytes = 16384;
    static constexpr qint64 maxBodyBytes = 1048576;

    struct Complete;
    struct Refused;
    struct Incomplete {
        // What has yet to arrive: the rest of the head, or (the head having
        // passed every check) the rest of the body.
        enum class Awaiting { head, body };
        Awaiting awaiting = Awaiting::head;
    };
    using Reading = std::variant<Complete, Refused, Incomplete>;

    // Decides whether a presented bearer token (absent when none was sent) may
    // use the API.
    using Authorize = std::function<bool(const std::optional<QString>& token)>;

    // Reads the whole buffer afresh on every call. With a check, the origin, host
    // and token are judged as soon as the header is in, before any body arrives;
    // without one those steps are skipped. A body that is not strict JSON in
    // UTF-8 is refused with 400.
    static Reading read(QByteArrayView buffer, const Authorize& authorize = {});

    // 403 for a request from a web page (any "origin" header) or addressed to a
    // host other than the loopback names.
    static std::optional<HTTPResponse> refusal(const QHash<QString, QString>& headers);

    // The 413 a body over maxBodyBytes gets, whoever notices it first, and the
    // message it carries.
    static HTTPResponse bodyTooLarge();
    static QString bodyTooLargeMessage() { return QStringLiteral("Body too large."); }

    std::optional<QString> bearerToken() const;
    // The path's segments without the query; empty pieces are dropped.
    QStringList segments() const;
    // The query's items, percent-decoded; "+" stays "+"; the last of a repeated
    // name wins.
    QHash<QString, QString> query() const;
};

struct HTTPRequest::Complete {
    HTTPRequest request;
    qsizetype consumed = 0; // header, blank line and body
};

struct HTTPRequest::Refused {
    HTTPResponse response;
};
