#pragma once

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The storage service of the stand-in backend, under "storage/v1": the one
// bucket "task-files", kept in memory. An object's key starts with the id of
// the user it belongs to ("<user>/<object>"), and a user reaches only keys
// under their own id, as the bucket's access rules say. It speaks the wire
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
    // The bucket's size limit per object.
    static constexpr qsizetype largestObject = 52428800;

    // `secret` signs the signed addresses' tokens.
    explicit StorageRoutes(QByteArray secret) : m_secret(std::move(secret)) {}

    // `path` is what follows "storage/v1/"; `userID` the verified token's subject.
    Answer answer(const Request& request, const QByteArray& path, const QByteArray& userID);
    // A GET of a signed address, which needs no key; none for other requests.
    std::optional<Answer> signedDownload(const Request& request, const QByteArray& path, qint64 now) const;

    // The stored objects by key, for tests to seed and check.
    QHash<QByteArray, QByteArray>& objects() { return m_objects; }

private:
    struct Details {
        QByteArray mimeType;
        QString created;
    };

    Answer upload(const Request& request, const QByteArray& key, const QByteArray& userID);
    Answer download(const QByteArray& key, const QByteArray& userID) const;
    Answer list(const Request& request, const QByteArray& userID) const;
    Answer sign(const Request& request, const QByteArray& key, const QByteArray& userID) const;
    Answer remove(const Request& request, const QByteArray& userID);
    // The "signedURL" of an object for `seconds`.
    QByteArray signedPath(const QByteArray& key, qint64 seconds) const;

    QByteArray m_secret;
    QHash<QByteArray, QByteArray> m_objects;
    QHash<QByteArray, Details> m_details;
};
