/*
 * Serves one bucket's objects by splitting each between two stores: its row in the database, where
 * row policies decide who may touch it, and its bytes in a hash in memory. Requests are routed by
 * method and path prefix, then run their SQL as the signed-in user. An object counts as present
 * only when both its row and its bytes are found, so writes and deletions change the row first and
 * the bytes after. Signed addresses are the exception to the policies: the user's right to read is
 * checked when the address is made, and the token alone is checked when it is fetched.
 */
#include "support/account/storage_routes.h"

#include "support/account/signed_tokens.h"
#include "support/compact_json.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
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

// A key without an empty or dot component; whose it is, the object policies
// decide.
bool isWellFormedKey(const QByteArray& key)
{
    // An empty key is refused too, since splitting it gives one empty part; so are "/a", "a/" and
    // "a//b".
    return std::ranges::none_of(key.split('/'), [](const QByteArray& part) {
        return part.isEmpty() || part == "." || part == "..";
    });
}

// The metadata the service keeps of each object, as it lists it.
QJsonObject metadataOf(const QByteArray& bytes, const QByteArray& mimeType, const QString& modified)
{
    // The "mimetype" kept here is what downloads later send back as the Content-Type, so its name
    // must match the one they read.
    return QJsonObject{
        {QStringLiteral("eTag"), QStringLiteral("\"%1\"").arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()))},
        {QStringLiteral("size"), bytes.size()},
        {QStringLiteral("mimetype"), QString::fromUtf8(mimeType)},
        {QStringLiteral("cacheControl"), QStringLiteral("max-age=3600")},
        {QStringLiteral("lastModified"), modified},
        {QStringLiteral("contentLength"), bytes.size()},
        {QStringLiteral("httpStatusCode"), 200}};
}

// The file part of a multipart form, with its type; none when the body is
// no such form.
std::optional<std::pair<QByteArray, QByteArray>> filePart(const LoopbackHttpServer::Request& request)
{
    // Walks the form from delimiter to delimiter and returns the first part whose head names a
    // file. The body is cut by position, never decoded, so binary content comes through unchanged.
    const QByteArray type = request.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // The 9 is the length of "boundary=". Parameters after a semicolon and surrounding quotes are
    // not part of the boundary.
    QByteArray boundary = type.sliced(at + 9).split(';').front().trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.sliced(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = request.body;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        // The two bytes skipped are the line break after a delimiter. After the closing delimiter
        // they are its "--", and with no further head to find, the search ends with none.
        const qsizetype headStart = from + delimiter.size() + 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headStart);
        if (headEnd < 0 || next < 0 || headEnd > next)
            return std::nullopt;
        const QByteArray head = body.sliced(headStart, headEnd - headStart);
        // The file is the part with a file name; the others are fields.
        if (head.toLower().contains("filename=")) {
            // A file part without a type line of its own keeps this default.
            QByteArray mimeType = "application/octet-stream";
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-type:"))
                    mimeType = line.sliced(13).trimmed();
            // The 4 skips the blank line after the head, and the line break before the next
            // delimiter belongs to that delimiter, not to the file. With headEnd at 100 and next
            // at 110, the file is the 6 bytes from 104.
            return std::pair(body.sliced(headEnd + 4, next - headEnd - 4), mimeType);
        }
        // Steps over the line break, so that "from" again stands on the delimiter's first dash, as
        // it did for the first part.
        from = next + 2;
    }
    return std::nullopt;
}

} // namespace

// Each route is compared with the bucket's name and a following slash or the path's end, so a
// bucket whose name merely begins the same does not match. What is left under "object/", be it
// another bucket or a method no route takes, is answered as a missing bucket.
Answer StorageRoutes::answer(const Request& request, const QByteArray& path, const QByteArray& userID)
{
    const QByteArray own = QByteArray("object/") + bucket;
    const QByteArray authenticated = QByteArray("object/authenticated/") + bucket;
    const QByteArray listing = QByteArray("object/list/") + bucket;
    const QByteArray signing = QByteArray("object/sign/") + bucket;
    // The query is cut off before decoding, so an encoded "%3F" stays in the key as a question
    // mark. The 1 skips the slash, which the routes have checked is there.
    const auto keyAfter = [&](const QByteArray& route) {
        return QByteArray::fromPercentEncoding(path.sliced(route.size() + 1).split('?').front());
    };
    if (request.method == "GET" && path.startsWith(authenticated + '/'))
        return download(keyAfter(authenticated), userID);
    if (request.method == "POST" && path == listing)
        return list(request, userID);
    // The bare path passes an empty key, which tells sign() to take a list of keys from the body
    // instead.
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

// Checks the bucket, the form and the size before it writes the row as the user; the bytes are
// stored last, once the row is accepted.
Answer StorageRoutes::upload(const Request& request, const QByteArray& key, const QByteArray& userID)
{
    // No row means no such bucket, while a null limit becomes 0, which the size check below takes
    // as unlimited. This is read without a user, so no policy can hide the bucket.
    const auto limit = m_database->value("select coalesce(file_size_limit, 0) from storage.buckets where id = $1", {bucket});
    if (!limit || !*limit)
        return bucketNotFound();
    const auto form = filePart(request);
    // Without this, a form that holds no file would be stored whole as if it were a raw body.
    if (request.headers.value("content-type").startsWith("multipart/form-data") && !form)
        return refusal(400, "400", "Error", "The form holds no file");
    const QByteArray bytes = form ? form->first : request.body;
    // An object of exactly the limit still fits.
    if ((*limit)->toLongLong() > 0 && bytes.size() > (*limit)->toLongLong())
        return refusal(413, "413", "Payload too large", "The object exceeded the maximum allowed size");
    const QByteArray mimeType =
        form ? form->second : request.headers.value("content-type", "application/octet-stream");
    // Becomes $3 in whichever statement is chosen below, so all three kinds of write record the
    // same metadata.
    const QByteArray metadata =
        compactJson(metadataOf(bytes, mimeType, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));
    // A POST makes a new object unless told to replace; a PUT replaces one.
    const QByteArray sql =
        request.method == "PUT"
            ? "update storage.objects set metadata = $3::jsonb, updated_at = now() where bucket_id = $1 and name = $2 "
              "returning id"
        : request.headers.value("x-upsert") == "true"
            ? "insert into storage.objects (bucket_id, name, owner, metadata) values ($1, $2, auth.uid(), $3::jsonb) "
              "on conflict (bucket_id, name) do update set metadata = excluded.metadata, owner = excluded.owner, "
              "updated_at = now() returning id"
            : "insert into storage.objects (bucket_id, name, owner, metadata) values ($1, $2, auth.uid(), $3::jsonb) "
              "returning id";
    // A key that climbs out of its folder is nobody's.
    const auto written = isWellFormedKey(key) ? m_database->valueAsUser(userID, sql, {bucket, key, metadata})
                                              : std::unexpected(AccountDatabase::Failure{"42501", {}, {}});
    // 23505 is PostgreSQL's unique violation: a plain insert met a key that already has a row.
    if (!written && written.error().code == "23505")
        return refusal(400, "409", "Duplicate", "The resource already exists");
    // 42501 is insufficient privilege, which a refusing row policy raises. The malformed key above
    // borrows the code to get the same answer.
    if (!written && written.error().code == "42501")
        return refusal(400, "403", "Unauthorized", "new row violates row-level security policy");
    if (!written)
        return refusal(500, "500", "DatabaseError", written.error().message.toUtf8());
    // A statement that ran but returned no id is a PUT whose update matched no row, because the
    // key is absent or its row is not the user's to change.
    if (!*written)
        return notFound();
    // Placed after every refusal, so a rejected upload leaves the bytes already held at the key as
    // they were.
    m_bytes.insert(key, bytes);
    return Answer::json(200, compactJson(QJsonObject{{QStringLiteral("Id"), QString::fromLatin1(**written)},
                                                     {QStringLiteral("Key"), QString::fromUtf8(QByteArray(bucket) + '/' + key)}}));
}

// The one read check behind both downloads and signing: the query runs as the user, so a row the
// policies hide comes back just like one that does not exist.
std::optional<QJsonObject> StorageRoutes::visibleRow(const QByteArray& key, const QByteArray& userID) const
{
    const auto found = m_database->valueAsUser(
        userID, "select json_build_object('id', id, 'created_at', created_at, 'metadata', metadata) from storage.objects "
                "where bucket_id = $1 and name = $2",
        {bucket, key});
    // A failed query, no row, and a row whose bytes are not held in memory all end as none.
    if (!found || !*found || !m_bytes.contains(key))
        return std::nullopt;
    return QJsonDocument::fromJson(**found).object();
}

Answer StorageRoutes::download(const QByteArray& key, const QByteArray& userID) const
{
    // Another user's object reads as missing, as row security hides it.
    const auto row = visibleRow(key, userID);
    if (!row)
        return notFound();
    const QString mimeType = row->value(QStringLiteral("metadata")).toObject().value(QStringLiteral("mimetype")).toString();
    return Answer{.status = 200, .headers = {{"Content-Type", mimeType.toUtf8()}}, .body = m_bytes.value(key)};
}

// Turns the flat keys into one folder level. With prefix "u1", the keys "u1/a.txt",
// "u1/docs/b.txt" and "u1/docs/c.txt" give two entries, "a.txt" and the folder "docs".
Answer StorageRoutes::list(const Request& request, const QByteArray& userID) const
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QByteArray prefix = body.value(QStringLiteral("prefix")).toString().toUtf8();
    // "u1" and "u1/" must list the same, as one slash is added back below.
    while (prefix.endsWith('/'))
        prefix.chop(1);
    const QString search = body.value(QStringLiteral("search")).toString();
    const bool descending = body.value(QStringLiteral("sortBy")).toObject().value(QStringLiteral("order")).toString() ==
                            QStringLiteral("desc");
    // The rows this user may see; under the prefix, each next name part is a
    // folder or, when it is the last, an object.
    const auto visible = m_database->valueAsUser(
        userID, "select json_agg(json_build_object('name', name, 'id', id, 'created_at', created_at, 'updated_at', "
                "updated_at, 'metadata', metadata)) from storage.objects where bucket_id = $1",
        {bucket});
    // json_agg over no rows is null, so a user without objects gets an empty list. A failed query
    // lists as empty too.
    const QJsonArray rows = visible && *visible ? QJsonDocument::fromJson(**visible).array() : QJsonArray();
    // The slash keeps "u1" from also matching "u10/a.txt". An empty prefix stays empty and so
    // matches every key.
    const QString under = prefix.isEmpty() ? QString() : QString::fromUtf8(prefix) + u'/';
    // Keyed by name, the map folds all objects below one folder into a single entry and keeps the
    // entries in name order.
    QMap<QString, QJsonObject> entries;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString name = row.value(QStringLiteral("name")).toString();
        if (!name.startsWith(under))
            continue;
        const QString rest = name.sliced(under.size());
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0) {
            const QString folder = rest.first(slash);
            // The null id and metadata are what set a folder apart from an object in the answer.
            entries.insert(folder, QJsonObject{{QStringLiteral("name"), folder}, {QStringLiteral("id"), QJsonValue()},
                                               {QStringLiteral("updated_at"), QJsonValue()},
                                               {QStringLiteral("created_at"), QJsonValue()},
                                               {QStringLiteral("last_accessed_at"), QJsonValue()},
                                               {QStringLiteral("metadata"), QJsonValue()}});
            continue;
        }
        entries.insert(rest, QJsonObject{{QStringLiteral("name"), rest},
                                         {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                         {QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"))},
                                         {QStringLiteral("created_at"), row.value(QStringLiteral("created_at"))},
                                         {QStringLiteral("last_accessed_at"), row.value(QStringLiteral("updated_at"))},
                                         {QStringLiteral("metadata"), row.value(QStringLiteral("metadata"))}});
    }
    QList<QJsonObject> ordered = entries.values();
    // The map already yields ascending names, so descending order needs only a reversal. It must
    // come before paging, or the wrong page would be cut.
    if (descending)
        std::ranges::reverse(ordered);
    QJsonArray found;
    // Offset and limit count entries that pass the search, folders included, not rows. Of the
    // matches a to e, offset 1 and limit 2 give b and c.
    const qsizetype offset = body.value(QStringLiteral("offset")).toInteger(0);
    const qsizetype limit = body.value(QStringLiteral("limit")).toInteger(100);
    qsizetype skipped = 0;
    for (const QJsonObject& entry : ordered) {
        if (!search.isEmpty() && !entry.value(QStringLiteral("name")).toString().startsWith(search, Qt::CaseInsensitive))
            continue;
        if (skipped++ < offset)
            continue;
        if (found.size() >= limit)
            break;
        found.append(entry);
    }
    return Answer::json(200, QJsonDocument(found).toJson(QJsonDocument::Compact));
}

// The token binds bucket, key and expiry together, and signedDownload() compares all of them. The
// path returned is relative to "/storage/v1", where that method expects it.
QByteArray StorageRoutes::signedPath(const QByteArray& key, qint64 seconds) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray token = SignedTokens::sign({{QStringLiteral("url"), QString::fromUtf8(QByteArray(bucket) + '/' + key)},
                                                 {QStringLiteral("iat"), now},
                                                 {QStringLiteral("exp"), now + seconds}},
                                                m_secret);
    return "/object/sign/" + QByteArray(bucket) + '/' + key + "?token=" + token;
}

// Answers one key with a single object, or an empty key with an array over the body's "paths".
Answer StorageRoutes::sign(const Request& request, const QByteArray& key, const QByteArray& userID) const
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // A missing or non-numeric value reads as 0, so it is refused together with zero and negative
    // times.
    const qint64 seconds = body.value(QStringLiteral("expiresIn")).toInteger();
    if (seconds <= 0)
        return refusal(400, "400", "Error", "body must have required property 'expiresIn'");
    // The user's right to read has to be settled here, because fetching the address later asks for
    // no user.
    const auto readable = [&](const QByteArray& wanted) { return visibleRow(wanted, userID).has_value(); };
    if (!key.isEmpty()) {
        if (!readable(key))
            return notFound();
        return Answer::json(200, QJsonDocument(QJsonObject{{QStringLiteral("signedURL"), QString::fromUtf8(signedPath(key, seconds))}})
                                     .toJson(QJsonDocument::Compact));
    }
    // A batch never fails as a whole: each path gets its entry in the order asked, with either an
    // error or an address and null for the other.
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

// None means the request is not for a signed address and the caller may route it elsewhere; once
// the prefix matches, each outcome is an answer. The checks go from signature to expiry to key, so
// no claim is used before the signature holds.
std::optional<Answer> StorageRoutes::signedDownload(const Request& request, const QByteArray& path, qint64 now) const
{
    const QByteArray signing = QByteArray("/storage/v1/object/sign/") + bucket + '/';
    if (request.method != "GET" || !path.startsWith(signing))
        return std::nullopt;
    // All that follows the prefix is taken as the key, so `path` has to come without its query;
    // the token is read from the request's full target instead.
    const QByteArray key = QByteArray::fromPercentEncoding(path.sliced(signing.size()));
    const QString token = QUrlQuery(QUrl::fromEncoded(request.target).query()).queryItemValue(QStringLiteral("token"));
    const auto claims = SignedTokens::verified(token.toUtf8(), m_secret);
    if (!claims)
        return refusal(400, "400", "InvalidJWT", "invalid signature");
    // The expiry second itself is already too late: with "exp" 100, a fetch at 99 passes and one
    // at 100 does not. `now` is the caller's, whereas signedPath() reads the system clock.
    if (claims->value(QStringLiteral("exp")).toInteger() <= now)
        return refusal(400, "400", "InvalidJWT", "jwt expired");
    // Keeps a valid token for one object from opening another.
    if (claims->value(QStringLiteral("url")).toString().toUtf8() != QByteArray(bucket) + '/' + key)
        return refusal(400, "400", "InvalidSignature", "The url do not match the signature");
    // The signature is the whole permission: the row is read past its policies.
    const auto mimeType = m_database->value("select metadata ->> 'mimetype' from storage.objects where bucket_id = $1 "
                                            "and name = $2",
                                            {bucket, key});
    if (!mimeType || !*mimeType || !m_bytes.contains(key))
        return notFound();
    return Answer{.status = 200, .headers = {{"Content-Type", **mimeType}}, .body = m_bytes.value(key)};
}

// Deletes as the user and reports just the rows that went. Keys that are unknown, or hidden by the
// policies, are left out of the answer rather than refused.
Answer StorageRoutes::remove(const Request& request, const QByteArray& userID)
{
    const QJsonValue prefixes = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prefixes"));
    if (!prefixes.isArray())
        return refusal(400, "400", "Error", "body must have required property 'prefixes'");
    // All names travel as one JSON parameter and are unpacked inside the statement, so the SQL
    // stays the same for any number of keys and no key becomes part of its text.
    const QByteArray names = QJsonDocument(prefixes.toArray()).toJson(QJsonDocument::Compact);
    const auto gone = m_database->valueAsUser(
        userID, "with gone as (delete from storage.objects where bucket_id = $1 and name in (select "
                "jsonb_array_elements_text($2::jsonb)) returning name, bucket_id) select coalesce(json_agg("
                "json_build_object('name', name, 'bucket_id', bucket_id) order by name), '[]') from gone",
        {bucket, names});
    if (!gone || !*gone)
        return refusal(500, "500", "DatabaseError", gone ? QByteArray() : gone.error().message.toUtf8());
    const QJsonArray removed = QJsonDocument::fromJson(**gone).array();
    // Goes by the rows the database returned, not by the names requested; otherwise asking for
    // another user's key would drop its bytes while its row stayed.
    for (const QJsonValue& object : removed)
        m_bytes.remove(object.toObject().value(QStringLiteral("name")).toString().toUtf8());
    return Answer::json(200, **gone);
}

// Writes the row without a user, so no policy applies, and replaces the metadata and bytes of a
// key that exists. The statement's result is dropped: had it failed for a new key, object() would
// still find none, as it needs the row.
void StorageRoutes::put(const QByteArray& key, const QByteArray& bytes)
{
    const QByteArray metadata = compactJson(metadataOf(bytes, "application/octet-stream",
                                                       QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));
    (void)m_database->value("insert into storage.objects (bucket_id, name, metadata) values ($1, $2, $3::jsonb) "
                            "on conflict (bucket_id, name) do update set metadata = excluded.metadata",
                            {bucket, key, metadata});
    m_bytes.insert(key, bytes);
}

// Looks past the policies, unlike visibleRow(), but needs the row and the bytes just the same, so
// a deleted object reads as none.
std::optional<QByteArray> StorageRoutes::object(const QByteArray& key) const
{
    const auto found = m_database->value("select name from storage.objects where bucket_id = $1 and name = $2",
                                         {bucket, key});
    if (!found || !*found || !m_bytes.contains(key))
        return std::nullopt;
    return m_bytes.value(key);
}

// Lists from the rows alone, for every owner, in the database's sort order; the bytes in memory
// are not consulted. A failed query gives an empty list.
QByteArrayList StorageRoutes::keys() const
{
    const auto found = m_database->value(
        "select coalesce(json_agg(name order by name), '[]') from storage.objects where bucket_id = $1", {bucket});
    QByteArrayList names;
    for (const QJsonValue& name : QJsonDocument::fromJson(found ? found->value_or("[]") : "[]").array())
        names.append(name.toString().toUtf8());
    return names;
}
