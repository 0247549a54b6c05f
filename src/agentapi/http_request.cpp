/*
 * Parses an HTTP request from the bytes received so far and reports it as incomplete, refused or
 * complete. read() keeps no state between calls: the caller passes the whole buffer again as more
 * arrives, and parsing starts over. The checks go from the head's size and syntax to the declared
 * length, then the origin, host and token, and the body comes last, so a request can be refused
 * before its body is in. segments() and query() later take the stored path apart.
 */
#include "agentapi/http_request.h"

#include "platform/json_reader.h"

#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr QByteArrayView headerEnd = "\r\n\r\n";

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(start, end - start).toString();
}

HTTPRequest::Refused refuse(const QString& message, int status)
{
    return {HTTPResponse::error(message, status)};
}

// A decimal integer with an optional sign and nothing else; absent when the text
// is not one or does not fit in 64 bits.
std::optional<qint64> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The builtins report an overflow instead of wrapping: 9223372036854775807 passes and one
        // more is absent. The lowest qint64 is absent too, because the digits are gathered as a
        // positive number before the sign is applied.
        if (__builtin_mul_overflow(value, qint64(10), &value) ||
            __builtin_add_overflow(value, qint64(c.unicode() - u'0'), &value))
            return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<QString> bearerTokenIn(const QHash<QString, QString>& headers)
{
    const auto found = headers.constFind(QStringLiteral("authorization"));
    if (found == headers.cend() || !found->toLower().startsWith(QLatin1String("bearer ")))
        return std::nullopt;
    // "bearer " is 7 characters long. The token is taken from the original value, so the lowering
    // done for the test does not change its letters.
    return found->mid(7);
}

// The path split at its first "?", empty pieces dropped: the location, then the
// query when there is one.
QStringList pathPieces(const QString& path)
{
    const qsizetype mark = path.indexOf(u'?');
    QStringList pieces = mark < 0 ? QStringList{path} : QStringList{path.left(mark), path.mid(mark + 1)};
    // "/tasks?" leaves only "/tasks", so query() finds no second piece. In "/a?b=1?2" the later
    // "?" stays in the query, "b=1?2".
    pieces.removeAll(QString());
    return pieces;
}

} // namespace

HTTPRequest::Reading HTTPRequest::read(QByteArrayView buffer, const Authorize& authorize)
{
    const qsizetype end = buffer.indexOf(headerEnd);
    if (end < 0) {
        if (buffer.size() > maxHeaderBytes)
            return refuse(QStringLiteral("Header too large."), 431);
        return Incomplete{};
    }
    // A head can arrive complete in one go and still be too large, so the limit is checked on the
    // end found as well.
    if (end > maxHeaderBytes)
        return refuse(QStringLiteral("Header too large."), 431);

    // Without state, a character broken off at the end of the head is an error instead of being
    // held back for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString header = decoder.decode(buffer.first(end));
    if (decoder.hasError())
        return refuse(QStringLiteral("Malformed request."), 400);

    const QStringList lines = header.split(QStringLiteral("\r\n"));
    // split() gives at least one line even for an empty head, so front() is valid. Words after the
    // path, such as the HTTP version, are not looked at.
    const QStringList words = lines.front().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return refuse(QStringLiteral("Malformed request."), 400);

    HTTPRequest request;
    request.method = words[0];
    request.path = words[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        // Names are stored in lower case, and the lookups here rely on it. Only the first colon
        // divides, so "Host: localhost:8080" keeps its port.
        request.headers.insert(trimSpacesAndTabs(QStringView(line).first(colon)).toLower(),
                               trimSpacesAndTabs(QStringView(line).sliced(colon + 1)));
    }

    // Only a body of a declared length is read. Read by the length, a body
    // sent in chunks would be taken as empty, or as another request; with
    // both headers a peer between here and the client may have read it the
    // other way.
    if (request.headers.contains(QStringLiteral("transfer-encoding"))) {
        if (request.headers.contains(QStringLiteral("content-length")))
            return refuse(QStringLiteral("A request may not have both Content-Length and Transfer-Encoding."), 400);
        return refuse(QStringLiteral("Send the body with a Content-Length; transfer codings are not read."), 411);
    }

    // Without a Content-Length the length stays 0 and the request is complete at the end of its
    // head.
    qint64 length = 0;
    if (const auto declared = request.headers.constFind(QStringLiteral("content-length"));
        declared != request.headers.cend()) {
        const auto parsed = parseDecimal(*declared);
        if (!parsed || *parsed < 0)
            return refuse(QStringLiteral("Content-Length must be a number of bytes."), 400);
        // Judged by the declared length, so an oversized body is refused before it has been
        // received; one of exactly maxBodyBytes passes.
        if (*parsed > maxBodyBytes)
            return Refused{bodyTooLarge()};
        length = *parsed;
    }

    // An empty `authorize` leaves out the origin and host checks along with the token's.
    if (authorize) {
        if (auto refused = refusal(request.headers))
            return Refused{*refused};
        if (!authorize(bearerTokenIn(request.headers)))
            return refuse(QStringLiteral("Missing or wrong token."), 401);
    }

    const qsizetype bodyStart = end + headerEnd.size();
    // With the blank line at byte 100 and a length of 20, the body starts at 104 and 124 bytes are
    // needed. Awaiting::body tells the caller that the head has passed its checks, on which
    // APIConnection lets the rest take the whole request's time.
    if (buffer.size() - bodyStart < length)
        return Incomplete{Incomplete::Awaiting::body};
    // A copy, so the request does not depend on the caller's buffer.
    request.body = buffer.sliced(bodyStart, length).toByteArray();
    // Every route reads its body as JSON; one check here keeps text that Qt's
    // parser would quietly alter from reaching any of them. What the top-level
    // value must be is each route's to say, in its own words.
    if (!request.body.isEmpty()) {
        const auto read =
            JsonReader::read(request.body, {.top = JsonReader::Top::ObjectOrArray, .maxBytes = maxBodyBytes});
        if (!read && read.error().kind != JsonReader::Error::Kind::WrongTop)
            return refuse(QStringLiteral("The body must be JSON in UTF-8."), 400);
    }
    // The second value is the number of bytes the request took up, 124 in the example above; bytes
    // after it are not looked at.
    return Complete{std::move(request), bodyStart + length};
}

std::optional<HTTPResponse> HTTPRequest::refusal(const QHash<QString, QString>& headers)
{
    // The header's presence is enough; its value, "null" included, does not matter.
    if (headers.contains(QStringLiteral("origin")))
        return HTTPResponse::error(QStringLiteral("Requests from web pages are refused."), 403);
    const auto found = headers.constFind(QStringLiteral("host"));
    if (found == headers.cend())
        return std::nullopt;
    const QString value = found->toLower();
    QString host;
    // An IPv6 address has colons of its own, so it is cut at its bracket, which is then put back:
    // "[::1]:8080" gives "[::1]". Other hosts end at the first colon, so "localhost:8080" gives
    // "localhost" and the port plays no part.
    if (value.startsWith(u'[')) {
        const qsizetype close = value.indexOf(u']');
        host = (close < 0 ? value : value.left(close)) + u']';
    } else {
        host = value.section(u':', 0, 0);
    }
    static const QStringList loopbackNames{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                                           QStringLiteral("[::1]")};
    if (loopbackNames.contains(host))
        return std::nullopt;
    return HTTPResponse::error(QStringLiteral("Requests must be addressed to 127.0.0.1."), 403);
}

HTTPResponse HTTPRequest::bodyTooLarge()
{
    return HTTPResponse::error(bodyTooLargeMessage(), 413);
}

std::optional<QString> HTTPRequest::bearerToken() const
{
    return bearerTokenIn(headers);
}

QStringList HTTPRequest::segments() const
{
    const QStringList pieces = pathPieces(path);
    if (pieces.isEmpty())
        return {};
    // Empty parts are skipped, so "/tasks//7/" gives "tasks" and "7". Percent escapes stay as they
    // were sent.
    return pieces.front().split(u'/', Qt::SkipEmptyParts);
}

QHash<QString, QString> HTTPRequest::query() const
{
    const QStringList pieces = pathPieces(path);
    if (pieces.size() < 2)
        return {};
    QUrl url;
    // Strict mode makes the URL invalid when the query holds a character that is not allowed
    // there, and the whole query then counts as empty.
    url.setQuery(pieces[1], QUrl::StrictMode);
    if (!url.isValid())
        return {};
    QHash<QString, QString> items;
    // "%20" becomes a space, while "+" stays a plus. A name given twice keeps its last value.
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        items.insert(name, value);
    return items;
}
