/*
 * Carries calls to the app's local HTTP API over a blocking socket and shapes the replies into MCP
 * content. call() reads the endpoint file and tries send(); only when the request surely did not
 * reach the app does it go on to launchApp() and poll until a new listener answers. projectID() is
 * built on call(), while content() and writtenContent() work on a reply body alone. The calling
 * thread is blocked throughout, for as long as the waits in the settings allow.
 */
#include "agentapi/mcp/bridge_client.h"

#include "agentapi/http_request.h"
#include "agentapi/mcp/listener_owner.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/process_launch.h"
#include "platform/uuid_text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

namespace {

const QString notInTime = QStringLiteral("Tavrin did not answer in time.");
const QString notOurs = QStringLiteral("The program on Tavrin's port belongs to another user.");

// Several waits share one deadline, so each gets only what the earlier ones left, and zero once it
// has passed.
int remainingMs(const QDeadlineTimer& deadline)
{
    return int(deadline.remainingTime());
}

BridgeError unreachable(const QString& message)
{
    return {BridgeError::appUnreachable, message};
}

// Characters that would end a header line or the header itself.
QString withoutControlCharacters(const QString& text)
{
    QString cleaned;
    for (QChar c : text) {
        // Joins what a line break would have split: "abc\r\nX: 1" becomes "abcX: 1" and stays one
        // header value. Tabs go too, while characters above 0x7f are kept.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            cleaned += c;
    }
    return cleaned;
}

// The length a reply's header declares; absent when it declares none.
std::optional<qint64> declaredLength(const QByteArray& header)
{
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimmed()
    // takes off the value below.
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The status line has no name before a colon and falls through. Names are compared in
        // lower case since HTTP header names ignore case.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            // The first Content-Length decides, and one that is not a number counts as no length
            // at all.
            return ok ? std::optional(length) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether `bytes` hold a whole reply: the header and the body it declares. A
// reply without a length ends when the app closes the connection.
bool isWholeReply(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const auto length = declaredLength(bytes.left(end));
    // The 4 is the blank line's own bytes: with it found at 80 and a declared length of 20, the
    // reply is whole from 104 bytes on.
    return length && bytes.size() - (end + 4) >= *length;
}

// Status 0 stands for bytes that do not begin like an HTTP reply or carry no numeric status. It is
// still returned as a reply, not as an error, so callers have to expect it.
BridgeClient::Reply parseReply(const QByteArray& bytes)
{
    if (!bytes.startsWith("HTTP/"))
        return {0, QByteArray()};
    const qsizetype lineEnd = bytes.indexOf("\r\n");
    // "HTTP/1.1 404 Not Found" splits into four words, of which the second is the status. The
    // phrase is ignored.
    const QList<QByteArray> words = bytes.left(lineEnd < 0 ? bytes.size() : lineEnd).split(' ');
    bool ok = false;
    const int status = words.size() >= 2 ? words[1].toInt(&ok) : 0;
    if (!ok)
        return {0, QByteArray()};
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return {status, QByteArray()};
    QByteArray body = bytes.mid(end + 4);
    // Drops anything that came after the declared body, before the UTF-8 check, so that stray
    // bytes cannot spoil a valid body.
    if (const auto length = declaredLength(bytes.left(end)))
        body.truncate(*length);
    return {status, QByteArrayView(body).isValidUtf8() ? body : QByteArray()};
}

} // namespace

// The program to launch is the very executable this code runs in. Its path is known only once a
// QCoreApplication exists; before that it is empty, which launchApp() takes as nothing to launch.
BridgeClient::Settings BridgeClient::Settings::standard()
{
    Settings settings;
    settings.endpointFile = AgentEndpoint::filePath();
    settings.launchProgram = QCoreApplication::applicationFilePath();
    return settings;
}

BridgeClient::BridgeClient(Settings settings) : m_settings(std::move(settings)) {}

QByteArray BridgeClient::requestBytes(const QString& method, const QString& path, const std::optional<QByteArray>& body,
                                      const AgentEndpoint& endpoint) const
{
    QByteArray request = method.toUtf8() + ' ' + path.toUtf8() + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1:" + QByteArray::number(endpoint.port) + "\r\n";
    request += "Authorization: Bearer " + withoutControlCharacters(endpoint.token).toUtf8() + "\r\n";
    if (m_clientName)
        request += "X-Tavrin-Client: " + withoutControlCharacters(*m_clientName).toUtf8() + "\r\n";
    // An empty body still gets its "Content-Length: 0"; only an absent one leaves both headers
    // out.
    if (body)
        request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body->size()) + "\r\n";
    return request + "Connection: close\r\n\r\n" + body.value_or(QByteArray());
}

// Makes one connection for one request, with a single deadline over connecting, writing and
// reading. A reply of any HTTP status is a success here. The flag in a failure tells call()
// whether the request may be sent again: false until the first byte is written, true afterwards.
std::expected<BridgeClient::Reply, BridgeClient::SendFailure> BridgeClient::send(const QString& method,
                                                                                 const QString& path,
                                                                                 const std::optional<QByteArray>& body,
                                                                                 const AgentEndpoint& endpoint)
{
    const QByteArray request = requestBytes(method, path, body, endpoint);
    const QDeadlineTimer deadline(m_settings.replyWait);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, endpoint.port);
    if (!socket.waitForConnected(remainingMs(deadline))) {
        // Nothing reached the app: safe to start it and try again.
        const bool timedOut = socket.error() == QAbstractSocket::SocketTimeoutError;
        return std::unexpected(SendFailure{unreachable(timedOut ? notInTime : socket.errorString()), false});
    }
    // A port left by a crashed app may now be anyone's: the token goes only to a
    // listener of our own user, and any other is treated like no listener.
    if (!ListenerOwner::isOurs(endpoint.port))
        return std::unexpected(SendFailure{unreachable(notOurs), false});
    // From here on the app may have the request, so a failure must not lead to
    // sending it again.
    const auto failure = [&] {
        // An expired deadline outranks the socket's own error text, so running out of time reads
        // the same at whichever step it happens.
        const bool timedOut = deadline.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError;
        return std::unexpected(SendFailure{unreachable(timedOut ? notInTime : socket.errorString()), true});
    };
    // This only queues the bytes. With no event loop running here, the waits below are what push
    // them out.
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline)))
            return failure();
    }
    QByteArray received;
    while (true) {
        // Read before waiting: part of the reply may have been buffered while the request was
        // being written, and a wait for new data might then never be satisfied.
        received += socket.readAll();
        if (isWholeReply(received))
            break;
        if (socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(remainingMs(deadline))) {
            // The last bytes can arrive together with the close, so they are collected before
            // judging how the connection ended.
            received += socket.readAll();
            const bool closedByApp = socket.error() == QAbstractSocket::RemoteHostClosedError ||
                                     socket.state() != QAbstractSocket::ConnectedState;
            // A close by the app is the normal end of a reply that declares no length. No bytes at
            // all, a timeout or another socket error is a failure.
            if (received.isEmpty() || !closedByApp || deadline.hasExpired())
                return failure();
            break;
        }
    }
    return parseReply(received);
}

bool BridgeClient::launchApp()
{
    if (m_settings.launchProgram.isEmpty())
        return false;
    const auto now = std::chrono::steady_clock::now();
    // A launch made a short while ago is taken to be still starting. Answering true sends call()
    // on to poll for it instead of starting a second copy.
    if (m_lastLaunch && now - *m_lastLaunch < m_settings.launchSpacing)
        return true;
    m_lastLaunch = now;
    // Detached and with its standard streams away from ours: the app must not
    // write into the MCP stream nor keep it open.
    return Tools::startDetached({.program = m_settings.launchProgram, .arguments = m_settings.launchArguments})
        .has_value();
}

// Returns whatever the app answered, error statuses included; a BridgeError means there was no
// answer to pass on or the body could not be written. The caller's request is sent again only
// after a first try that did not reach the app.
std::expected<BridgeClient::Reply, BridgeError> BridgeClient::call(const QString& method, const QString& path,
                                                                   const std::optional<QJsonObject>& json)
{
    std::optional<QByteArray> body;
    if (json) {
        // Null members are kept, unlike in HTTPResponse::json(), so the app can tell a member set
        // to null from one left out.
        const auto written = JsonWriter::write(*json, {.nullMembers = JsonWriter::NullMembers::Keep});
        if (!written)
            return std::unexpected(BridgeError{BridgeError::internalError, written.error().message()});
        body = *written;
        // The app answers a body over its limit before reading it and closes,
        // which would reach the bridge as a broken connection; its own reply is
        // given here instead.
        if (body->size() > HTTPRequest::maxBodyBytes) {
            const HTTPResponse refused = HTTPRequest::bodyTooLarge();
            return Reply{refused.status, refused.body};
        }
    }
    if (const auto endpoint = AgentEndpoint::load(m_settings.endpointFile)) {
        auto reply = send(method, path, body, *endpoint);
        if (reply)
            return *reply;
        // The app may already have acted on the request, and sending it again could carry it out
        // twice.
        if (reply.error().reachedApp)
            return std::unexpected(reply.error().error);
    }
    if (!launchApp())
        return std::unexpected(
            unreachable(QStringLiteral("Tavrin is not running and could not be started. Open it and try again.")));

    // Looked at only between rounds, so a send in progress can run past it by its own reply wait.
    const QDeadlineTimer deadline(m_settings.startupWait);
    while (!deadline.hasExpired()) {
        // The starting app writes the file once it listens, possibly on a new port.
        if (const auto endpoint = AgentEndpoint::load(m_settings.endpointFile)) {
            // A harmless read tests the listener first, since its failure just means another
            // round. Any HTTP reply counts as an answer, a refusal too. The real request then goes
            // out once, and its failure is final.
            if (send(QStringLiteral("GET"), QStringLiteral("/v1/categories"), std::nullopt, *endpoint)) {
                auto reply = send(method, path, body, *endpoint);
                if (!reply)
                    return std::unexpected(reply.error().error);
                return *reply;
            }
        }
        QThread::msleep(static_cast<unsigned long>(m_settings.pollPause.count()));
    }
    return std::unexpected(
        unreachable(QStringLiteral("Tavrin was started but is not answering yet. Try again in a moment.")));
}

// Turns what a tool was given, an id or a name, into a project id. A name costs a request for the
// project list and may start the app through call().
std::expected<QString, BridgeError> BridgeClient::projectID(const QJsonValue& reference)
{
    // Anything but a string, a missing value included, becomes empty text here and is refused just
    // below.
    const QString value = reference.toString();
    if (value.isEmpty())
        return std::unexpected(
            BridgeError{BridgeError::invalidParams, QStringLiteral("A project id or name is required.")});
    // Returned without asking the app, so an id that belongs to no project shows up only in the
    // call that uses it.
    if (parseUuid(value))
        return value;

    const auto reply = call(QStringLiteral("GET"), QStringLiteral("/v1/projects"));
    if (!reply)
        return std::unexpected(reply.error());
    // The reply's status is not looked at; what counts is a body that reads as a top-level array.
    const auto list = JsonReader::read(reply->body, {.top = JsonReader::Top::Array});
    const BridgeError unreadable{BridgeError::internalError, QStringLiteral("Could not read the project list.")};
    if (!list)
        return std::unexpected(unreadable);
    QStringList matches;
    for (const QJsonValue& project : list->toArray()) {
        // One entry that is not an object spoils the whole list, because skipping it could make an
        // ambiguous name look unique.
        if (!project.isObject())
            return std::unexpected(unreadable);
        const QJsonValue name = project[QStringLiteral("name")];
        // Case is ignored, so projects "Demo" and "demo" both match "DEMO" and the caller is asked
        // for an id.
        if (name.isString() && name.toString().compare(value, Qt::CaseInsensitive) == 0)
            matches += project[QStringLiteral("id")].toString();
    }
    if (matches.size() == 1)
        return matches.front();
    if (matches.isEmpty())
        return std::unexpected(
            BridgeError{BridgeError::invalidParams, QStringLiteral("No project called '") + value +
                                                        QStringLiteral("'. Call list_projects to see them.")});
    return std::unexpected(BridgeError{BridgeError::invalidParams, QStringLiteral("More than one project is called '") +
                                                                       value + QStringLiteral("'. Use its id.")});
}

// Splits a body with pictures into one text item and an image item for each picture. With
// {"id":1,"images":[{"base64":"QUJD","mimeType":"image/png"}]} the text is {"id":1} and one image
// follows. Whenever the body does not have that shape, it is given whole as text, so nothing is
// lost.
QJsonArray BridgeClient::content(const QString& body)
{
    const auto textItem = [](const QString& text) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    };
    const QJsonArray plain{textItem(body)};
    // A cheap test that spares most work: the text may also occur deeper down or inside a string,
    // and the parsing below settles that.
    if (!body.contains(QLatin1String("\"images\"")))
        return plain;
    auto read = JsonReader::object(body.toUtf8());
    if (!read)
        return plain;
    QJsonObject rest = std::move(*read);
    // Taking the member out keeps the picture data from being repeated in the text item. If there
    // is no such member at the top level, the value is undefined and the plain form is used.
    const QJsonValue images = rest.take(QStringLiteral("images"));
    if (!images.isArray())
        return plain;
    // Checked before any item is built: an entry that is not an object turns the whole result back
    // to plain text, whereas an object without both strings is merely skipped in the later loop.
    for (const QJsonValue& picture : images.toArray()) {
        if (!picture.isObject())
            return plain;
    }
    const auto text = JsonWriter::write(rest, {.nullMembers = JsonWriter::NullMembers::Keep});
    if (!text)
        return plain;
    QJsonArray items{textItem(QString::fromUtf8(*text))};
    for (const QJsonValue& picture : images.toArray()) {
        const QJsonValue data = picture[QStringLiteral("base64")];
        const QJsonValue mimeType = picture[QStringLiteral("mimeType")];
        if (data.isString() && mimeType.isString())
            items.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
                                     {QStringLiteral("data"), data},
                                     {QStringLiteral("mimeType"), mimeType}});
    }
    return items;
}

// Gives the content array already written as JSON. A body without pictures is escaped straight
// into place, sparing a parse and a copy through QString: {"a":1} becomes
// [{"text":"{\"a\":1}","type":"text"}]. Both branches have to use the same options, or the form of
// the output would depend on the branch taken.
QByteArray BridgeClient::writtenContent(const QByteArray& body)
{
    constexpr JsonWriter::Options options{.slashes = JsonWriter::Slashes::Plain,
                                          .nullMembers = JsonWriter::NullMembers::Keep};
    // Pictures are only ever under that key, so a body without it has one text item.
    if (body.contains("\"images\"")) {
        // Strings and objects only: there is no number that could not be written.
        return JsonWriter::write(content(QString::fromUtf8(body)), options).value_or(QByteArray());
    }
    // What writing content(body) gives: members in the order of their keys.
    QByteArray written = "[{\"text\":";
    JsonWriter::appendUtf8String(written, body, options.slashes);
    return written + ",\"type\":\"text\"}]";
}
