#pragma once

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QHash>

// The storage service of the stand-in backend, under "storage/v1": the one
// bucket "task-files", kept in memory. An object's key starts with the id of
// the user it belongs to ("<user>/<object>"), and a user reaches only keys
// under their own id, as the bucket's access rules say. It speaks the wire
// shapes of the service: uploads by POST to "object/<bucket>/<key>" (replacing
// only with "x-upsert: true"), downloads by GET of
// "object/authenticated/<bucket>/<key>", deletions by DELETE of
// "object/<bucket>" with {"prefixes": [keys]}; refusals as JSON with
// "statusCode", "error" and "message".
class StorageRoutes {
public:
    using Request = LoopbackHttpServer::Request;
    using Answer = LoopbackHttpServer::Answer;

    static constexpr auto bucket = "task-files";
    // The bucket's size limit per object.
    static constexpr qsizetype largestObject = 52428800;

    // `path` is what follows "storage/v1/"; `userID` the verified token's subject.
    Answer answer(const Request& request, const QByteArray& path, const QByteArray& userID);

    // The stored objects by key, for tests to seed and check.
    QHash<QByteArray, QByteArray>& objects() { return m_objects; }

private:
    Answer upload(const Request& request, const QByteArray& key, const QByteArray& userID);
    Answer download(const QByteArray& key, const QByteArray& userID);
    Answer remove(const Request& request, const QByteArray& userID);

    QHash<QByteArray, QByteArray> m_objects;
};
