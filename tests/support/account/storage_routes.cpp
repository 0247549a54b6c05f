#include "support/account/storage_routes.h"

#include "support/account/signed_tokens.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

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

// The file part of a multipart form, with its type; none when the body is
// no such form.
std::optional<std::pair<QByteArray, QByteArray>> filePart(const LoopbackHttpServer::Request& request)
{
    const QByteArray type = request.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    QByteArray boundary = type.sliced(at + 9).split(';').front().trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.sliced(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = request.body;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        const qsizetype headStart = from + delimiter.size() + 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headStart);
        if (headEnd < 0 || next < 0 || headEnd > next)
            return std::nullopt;
        const QByteArray head = body.sliced(headStart, headEnd - headStart);
        // The file is the part with a file name; the others are fields.
        if (head.toLower().contains("filename=")) {
            QByteArray mimeType = "application/octet-stream";
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-type:"))
                    mimeType = line.sliced(13).trimmed();
            return std::pair(body.sliced(headEnd + 4, next - headEnd - 4), mimeType);
        }
        from = next + 2;
    }
    return std::nullopt;
}

} // namespace

Answer StorageRoutes::answer(const Request& request, const QByteArray& path, const QByteArray& userID)
{
    const QByteArray own = QByteArray("object/") + bucket;
    const QByteArray authenticated = QByteArray("object/authenticated/") + bucket;
    const QByteArray listing = QByteArray("object/list/") + bucket;
    const QByteArray signing = QByteArray("object/sign/") + bucket;
    const auto keyAfter = [&](const QByteArray& route) {
        return QByteArray::fromPercentEncoding(path.sliced(route.size() + 1).split('?').front());
    };
    if (request.method == "GET" && path.startsWith(authenticated + '/'))
        return download(keyAfter(authenticated), userID);
    if (request.method == "POST" && path == listing)
        return list(request, userID);
    if (request.method == "POST" && (path == signing || path.startsWith(signing + '/')))
        return sign(request, path == signing ? QByteArray() : keyAfter(signing), userID);
    if (request.method == "GET" && path.startsWith(own + '/'))
        return download(keyAfter(own), userID);
    if ((request.method == "POST" || request.method == "PUT") && path.startsWith(own + '/'))
        return upload(request, keyAfter(own), userID);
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
    const auto form = filePart(request);
    if (request.headers.value("content-type").startsWith("multipart/form-data") && !form)
        return refusal(400, "400", "Error", "The form holds no file");
    const QByteArray bytes = form ? form->first : request.body;
    if (bytes.size() > largestObject)
        return refusal(413, "413", "Payload too large", "The object exceeded the maximum allowed size");
    // A POST makes a new object unless told to replace; a PUT replaces one.
    const bool replaces = request.method == "PUT" || request.headers.value("x-upsert") == "true";
    if (m_objects.contains(key) && !replaces)
        return refusal(400, "409", "Duplicate", "The resource already exists");
    if (request.method == "PUT" && !m_objects.contains(key))
        return notFound();
    m_objects.insert(key, bytes);
    m_details.insert(key, {form ? form->second : request.headers.value("content-type", "application/octet-stream"),
                           QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
    return Answer::json(200, QJsonDocument(QJsonObject{{QStringLiteral("Id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                                       {QStringLiteral("Key"), QString::fromUtf8(QByteArray(bucket) + '/' + key)}})
                                 .toJson(QJsonDocument::Compact));
}

Answer StorageRoutes::download(const QByteArray& key, const QByteArray& userID) const
{
    // Another user's object reads as missing, as row security hides it.
    if (!isUsersKey(key, userID) || !m_objects.contains(key))
        return notFound();
    return Answer{.status = 200,
                  .headers = {{"Content-Type", m_details.value(key, {"application/octet-stream", {}}).mimeType}},
                  .body = m_objects.value(key)};
}

Answer StorageRoutes::list(const Request& request, const QByteArray& userID) const
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QByteArray prefix = body.value(QStringLiteral("prefix")).toString().toUtf8();
    while (prefix.endsWith('/'))
        prefix.chop(1);
    const QString search = body.value(QStringLiteral("search")).toString();
    const bool descending = body.value(QStringLiteral("sortBy")).toObject().value(QStringLiteral("order")).toString() ==
                            QStringLiteral("desc");
    // The bucket's top level holds one folder per user; row security shows
    // each user their own.
    QList<std::pair<QString, std::optional<QByteArray>>> entries;
    if (prefix.isEmpty()) {
        const bool any = std::ranges::any_of(m_objects.keys(), [&](const QByteArray& key) { return isUsersKey(key, userID); });
        if (any)
            entries.append({QString::fromUtf8(userID), std::nullopt});
    } else if (prefix == userID) {
        for (auto object = m_objects.cbegin(); object != m_objects.cend(); ++object)
            if (isUsersKey(object.key(), userID))
                entries.append({QString::fromUtf8(object.key().sliced(userID.size() + 1)), object.key()});
    }
    std::ranges::sort(entries, [&](const auto& a, const auto& b) { return descending ? b.first < a.first : a.first < b.first; });
    QJsonArray found;
    const qsizetype offset = body.value(QStringLiteral("offset")).toInteger(0);
    const qsizetype limit = body.value(QStringLiteral("limit")).toInteger(100);
    qsizetype skipped = 0;
    for (const auto& [name, key] : entries) {
        if (!search.isEmpty() && !name.startsWith(search, Qt::CaseInsensitive))
            continue;
        if (skipped++ < offset)
            continue;
        if (found.size() >= limit)
            break;
        if (!key) {
            found.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("id"), QJsonValue()},
                                     {QStringLiteral("updated_at"), QJsonValue()}, {QStringLiteral("created_at"), QJsonValue()},
                                     {QStringLiteral("last_accessed_at"), QJsonValue()}, {QStringLiteral("metadata"), QJsonValue()}});
            continue;
        }
        const Details details = m_details.value(*key, {"application/octet-stream", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
        const QByteArray bytes = m_objects.value(*key);
        found.append(QJsonObject{
            {QStringLiteral("name"), name},
            {QStringLiteral("id"), QUuid::fromRfc4122(QCryptographicHash::hash(*key, QCryptographicHash::Md5)).toString(QUuid::WithoutBraces)},
            {QStringLiteral("updated_at"), details.created},
            {QStringLiteral("created_at"), details.created},
            {QStringLiteral("last_accessed_at"), details.created},
            {QStringLiteral("metadata"),
             QJsonObject{{QStringLiteral("eTag"), QStringLiteral("\"%1\"").arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()))},
                         {QStringLiteral("size"), bytes.size()},
                         {QStringLiteral("mimetype"), QString::fromUtf8(details.mimeType)},
                         {QStringLiteral("cacheControl"), QStringLiteral("max-age=3600")},
                         {QStringLiteral("lastModified"), details.created},
                         {QStringLiteral("contentLength"), bytes.size()},
                         {QStringLiteral("httpStatusCode"), 200}}}});
    }
    return Answer::json(200, QJsonDocument(found).toJson(QJsonDocument::Compact));
}

QByteArray StorageRoutes::signedPath(const QByteArray& key, qint64 seconds) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray token = SignedTokens::sign({{QStringLiteral("url"), QString::fromUtf8(QByteArray(bucket) + '/' + key)},
                                                 {QStringLiteral("iat"), now},
                                                 {QStringLiteral("exp"), now + seconds}},
                                                m_secret);
    return "/object/sign/" + QByteArray(bucket) + '/' + key + "?token=" + token;
}

Answer StorageRoutes::sign(const Request& request, const QByteArray& key, const QByteArray& userID) const
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const qint64 seconds = body.value(QStringLiteral("expiresIn")).toInteger();
    if (seconds <= 0)
        return refusal(400, "400", "Error", "body must have required property 'expiresIn'");
    const auto readable = [&](const QByteArray& wanted) { return isUsersKey(wanted, userID) && m_objects.contains(wanted); };
    if (!key.isEmpty()) {
        if (!readable(key))
            return notFound();
        return Answer::json(200, QJsonDocument(QJsonObject{{QStringLiteral("signedURL"), QString::fromUtf8(signedPath(key, seconds))}})
                                     .toJson(QJsonDocument::Compact));
    }
    QJsonArray signedOnes;
    for (const QJsonValue& path : body.value(QStringLiteral("paths")).toArray()) {
        const QByteArray wanted = path.toString().toUtf8();
        const bool ok = readable(wanted);
        signedOnes.append(QJsonObject{
            {QStringLiteral("path"), path.toString()},
            {QStringLiteral("error"), ok ? QJsonValue() : QJsonValue(QStringLiteral("Either the object does not exist or you do not have access to it"))},
            {QStringLiteral("signedURL"), ok ? QJsonValue(QString::fromUtf8(signedPath(wanted, seconds))) : QJsonValue()}});
    }
    return Answer::json(200, QJsonDocument(signedOnes).toJson(QJsonDocument::Compact));
}

std::optional<Answer> StorageRoutes::signedDownload(const Request& request, const QByteArray& path, qint64 now) const
{
    const QByteArray signing = QByteArray("/storage/v1/object/sign/") + bucket + '/';
    if (request.method != "GET" || !path.startsWith(signing))
        return std::nullopt;
    const QByteArray key = QByteArray::fromPercentEncoding(path.sliced(signing.size()));
    const QString token = QUrlQuery(QUrl::fromEncoded(request.target).query()).queryItemValue(QStringLiteral("token"));
    const auto claims = SignedTokens::verified(token.toUtf8(), m_secret);
    if (!claims)
        return refusal(400, "400", "InvalidJWT", "invalid signature");
    if (claims->value(QStringLiteral("exp")).toInteger() <= now)
        return refusal(400, "400", "InvalidJWT", "jwt expired");
    if (claims->value(QStringLiteral("url")).toString().toUtf8() != QByteArray(bucket) + '/' + key)
        return refusal(400, "400", "InvalidSignature", "The url do not match the signature");
    if (!m_objects.contains(key))
        return notFound();
    return Answer{.status = 200,
                  .headers = {{"Content-Type", m_details.value(key, {"application/octet-stream", {}}).mimeType}},
                  .body = m_objects.value(key)};
}

Answer StorageRoutes::remove(const Request& request, const QByteArray& userID)
{
    const QJsonValue prefixes = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prefixes"));
    if (!prefixes.isArray())
        return refusal(400, "400", "Error", "body must have required property 'prefixes'");
    QJsonArray removed;
    for (const QJsonValue& prefix : prefixes.toArray()) {
        const QByteArray key = prefix.toString().toUtf8();
        if (isUsersKey(key, userID) && m_objects.remove(key)) {
            m_details.remove(key);
            removed.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(key)},
                                       {QStringLiteral("bucket_id"), QString::fromLatin1(bucket)}});
        }
    }
    return Answer::json(200, QJsonDocument(removed).toJson(QJsonDocument::Compact));
}
