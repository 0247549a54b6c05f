#pragma once

#include "support/account/account_database.h"
#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// The storage service of the stand-in backend, under "storage/v1", over the
// buckets and object rows of the platform's storage schema: a request runs as
// its user, so the object policies that Supabase/ lays down decide what each
// user may read, write, list and delete, and the bucket's row its size
// limit; the bytes are kept in memory. It speaks the wire
// shapes of the service: uploads by POST to "object/<bucket>/<key>" (replacing
// only with "x-upsert: true"), as the raw body or as the file part of a
// multipart form; downloads by GET of "object/<bucket>/<key>" or
// "object/authenticated/<bucket>/<key>"; listings by POST of
// "object/list/<bucket>"; signed addresses by POST of
// "object/sign/<bucket>[/<key>]", fetched without a key or token by GET of
// "object/sign/<bucket>/<key>?token=..."; deletions by DELETE of
// "object/<bucket>" with {"prefixes": [keys]}; refusals as JSON with
// "statusCode", "error" and "message". Keys in a path are percent-decoded
// before they are checked.
class StorageRoutes {
public:
    using Request = LoopbackHttpServer::Request;
    using Answer = LoopbackHttpServer::Answer;

    static constexpr auto bucket = "task-files";

    // `secret` signs the signed addresses' tokens.
    StorageRoutes(AccountDatabase& database, QByteArray secret) : m_database(&database), m_secret(std::move(secret)) {}

    // `path` is what follows "storage/v1/"; `userID` the verified token's subject.
    Answer answer(const Request& request, const QByteArray& path, const QByteArray& userID);
    // A GET of a signed address, which needs no key; none for other requests.
    std::optional<Answer> signedDownload(const Request& request, const QByteArray& path, qint64 now) const;

    // For tests: an object stored as if its owner had uploaded it, the
    // bytes stored at a key, and every key stored, in order.
    void put(const QByteArray& key, const QByteArray& bytes);
    std::optional<QByteArray> object(const QByteArray& key) const;
    QByteArrayList keys() const;

private:
    // An object's row as `userID` may see it: its metadata, as JSON.
    std::optional<QJsonObject> visibleRow(const QByteArray& key, const QByteArray& userID) const;

    Answer upload(const Request& request, const QByteArray& key, const QByteArray& userID);
    Answer download(const QByteArray& key, const QByteArray& userID) const;
    Answer list(const Request& request, const QByteArray& userID) const;
    Answer sign(const Request& request, const QByteArray& key, const QByteArray& userID) const;
    Answer remove(const Request& request, const QByteArray& userID);
    // The "signedURL" of an object for `seconds`.
    QByteArray signedPath(const QByteArray& key, qint64 seconds) const;

    AccountDatabase* m_database;
    QByteArray m_secret;
    // The bytes of each object by key; the rows say which exist.
    QHash<QByteArray, QByteArray> m_bytes;
};
