#include "support/account/storage_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Answer = LoopbackHttpServer::Answer;

// The service answers most refusals with 400 and the meant status as text.
Answer refusal(int status, const QByteArray& statusCode, const QByteArray& error, const QByteArray& message)
{
    return Answer::json(status, R"({"statusCode":")" + statusCode + R"(","error":")" + error + R"(","message":")" +
                                    message + R"("})");
}

Answer bucketNotFound()
{
    return refusal(400, "404", "Bucket not found", "Bucket not found");
}

Answer notFound()
{
    return refusal(400, "404", "not_found", "Object not found");
}

// A key this user may use: under their own id, one level deep, no empty or
// dot component.
bool isUsersKey(const QByteArray& key, const QByteArray& userID)
{
    const QByteArrayList parts = key.split('/');
    return parts.size() == 2 && parts.at(0) == userID && !parts.at(1).isEmpty() && parts.at(1) != "." &&
           parts.at(1) != "..";
}

} // namespace

Answer StorageRoutes::answer(const Request& request, const QByteArray& path, const QByteArray& userID)
{
    const QByteArray own = QByteArray("object/") + bucket;
    const QByteArray authenticated = QByteArray("object/authenticated/") + bucket;
    if (request.method == "GET" && path.startsWith(authenticated + '/'))
        return download(path.sliced(authenticated.size() + 1), userID);
    if (request.method == "POST" && path.startsWith(own + '/'))
        return upload(request, path.sliced(own.size() + 1), userID);
    if (request.method == "DELETE" && path == own)
        return remove(request, userID);
    if (path.startsWith("object/"))
        return bucketNotFound();
    return Answer::json(404, R"({"message":"Route not found"})");
}

Answer StorageRoutes::upload(const Request& request, const QByteArray& key, const QByteArray& userID)
{
    if (!isUsersKey(key, userID))
        return refusal(400, "403", "Unauthorized", "new row violates row-level security policy");
    if (request.body.size() > largestObject)
        return refusal(413, "413", "Payload too large", "The object exceeded the maximum allowed size");
    if (m_objects.contains(key) && request.headers.value("x-upsert") != "true")
        return refusal(400, "409", "Duplicate", "The resource already exists");
    m_objects.insert(key, request.body);
    return Answer::json(
        200, QJsonDocument(QJsonObject{{QStringLiteral("Key"), QString::fromUtf8(QByteArray(bucket) + '/' + key)}})
                 .toJson(QJsonDocument::Compact));
}

Answer StorageRoutes::download(const QByteArray& key, const QByteArray& userID)
{
    // Another user's object reads as missing, as row security hides it.
    if (!isUsersKey(key, userID) || !m_objects.contains(key))
        return notFound();
    return Answer{
        .status = 200, .headers = {{"Content-Type", "application/octet-stream"}}, .body = m_objects.value(key)};
}

Answer StorageRoutes::remove(const Request& request, const QByteArray& userID)
{
    const QJsonValue prefixes = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prefixes"));
    if (!prefixes.isArray())
        return refusal(400, "400", "Error", "body must have required property 'prefixes'");
    QJsonArray removed;
    for (const QJsonValue& prefix : prefixes.toArray()) {
        const QByteArray key = prefix.toString().toUtf8();
        if (isUsersKey(key, userID) && m_objects.remove(key))
            removed.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(key)},
                                       {QStringLiteral("bucket_id"), QString::fromLatin1(bucket)}});
    }
    return Answer::json(200, QJsonDocument(removed).toJson(QJsonDocument::Compact));
}
