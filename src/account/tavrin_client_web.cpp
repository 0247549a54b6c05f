/*
 * Builds, sends and judges requests to the site's web API. A request is put together from an
 * address, an optional token and, for a post, a JSON body; it goes out through one sending method
 * and comes back as a status and a body, whatever the status. What the status means is settled a
 * level up, in the posting method or by the caller of a plain get. A 401 can also change the
 * session held by the auth object, moving it on to the phase that needs a code.
 */
#include "account/tavrin_client.h"

#include "account/web_replies.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

using namespace Qt::StringLiterals;

namespace {

// A web API refusal: the status and the body's "error" when it is text.
SupabaseError webRefusal(const TavrinClient::WebReply& reply)
{
    // A body that is no JSON object is taken as an empty one, and an error that is not text as
    // none: {"error":"gone"} gives the message gone, {"error":5} only the status.
    const QJsonValue error = JsonReader::object(reply.body).value_or(QJsonObject()).value(u"error"_s);
    return SupabaseError::rejection(reply.status, error.isString() ? std::optional(error.toString()) : std::nullopt);
}

QByteArray jsonBody(const TavrinClient::WebBody& body)
{
    QJsonObject object;
    // An entry without a value is left out altogether, which differs from one holding a JSON null.
    for (const auto& [key, value] : body)
        if (value)
            object.insert(key, *value);
    // The members are texts and values the app made, never a number JSON cannot
    // write; a member given as null is sent as null.
    return JsonWriter::write(object,
                             {.slashes = JsonWriter::Slashes::Plain, .nullMembers = JsonWriter::NullMembers::Keep})
        .value_or(QByteArray());
}

HTTPTransport::Request webRequest(const QUrl& url, const QByteArray& method, const std::optional<QString>& token,
                                  std::chrono::seconds timeout)
{
    HTTPTransport::Request request{.url = url, .method = method, .headers = {}, .body = {}, .timeout = timeout};
    if (token)
        request.headers.append(HTTPTransport::Header("Authorization", "Bearer " + token->toUtf8()));
    request.headers.append(HTTPTransport::Header("Accept", "application/json"));
    return request;
}

} // namespace

std::optional<QUrl> TavrinClient::siteAddress(const QString& path) const
{
    return BackendConfig::address(m_auth->config().siteURL, path);
}

bool TavrinClient::isMFARequired(const QByteArray& body)
{
    return WebReplies::refusalCode(body) == u"mfa_required"_s;
}

SupabaseError TavrinClient::refusedSignIn(const QByteArray& body) const
{
    // Only a 401 that asks for the second factor touches the session; any other is reported and
    // leaves the phase alone.
    if (!isMFARequired(body))
        return SupabaseError::of(TavrinError::Kind::rejectedToken);
    // A session that left signedIn while the request was out keeps its phase.
    const SupabaseAuth::Phase phase = m_auth->phase();
    // The phase is replaced whole, so the email has to be carried over by hand.
    if (phase.kind == SupabaseAuth::Phase::Kind::signedIn)
        m_auth->setPhase({.kind = SupabaseAuth::Phase::Kind::needsCode, .email = phase.email, .message = {}});
    return SupabaseError::of(SupabaseError::Kind::needsCode);
}

void TavrinClient::sendWeb(const HTTPTransport::Request& request, const QObject* context, Done<WebReply> done) const
{
    m_transport->send(request, context, [done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> reply) {
        if (!reply)
            return done(std::unexpected(SupabaseError{.kind = SupabaseError::Kind::transport, .transport = reply.error()}));
        // A status such as 404 or 500 is still a reply at this level; only a failure of the
        // transport is an error.
        done(WebReply{reply->body, reply->status});
    });
}

void TavrinClient::get(const QUrl& url, const QString& token, std::chrono::seconds timeout, const QObject* context,
                       Done<WebReply> done) const
{
    sendWeb(webRequest(url, "GET", token, timeout), context, std::move(done));
}

void TavrinClient::sendPost(const HTTPTransport::Request& request, const QObject* context,
                            std::optional<TavrinError::Kind> tooMany, Done<QByteArray> done) const
{
    const TavrinClient client = *this;
    sendWeb(request, context, [client, tooMany, done = std::move(done)](std::expected<WebReply, SupabaseError> reply) {
        if (!reply)
            return done(std::unexpected(reply.error()));
        if (isSuccess(reply->status))
            return done(reply->body);
        // Without a kind for too many requests, a 429 falls through to the last line and is
        // reported like other refusals, with its status and text.
        if (reply->status == 429 && tooMany)
            return done(std::unexpected(SupabaseError::of(*tooMany)));
        if (reply->status == 401)
            return done(std::unexpected(client.refusedSignIn(reply->body)));
        done(std::unexpected(webRefusal(*reply)));
    });
}

void TavrinClient::post(const QString& path, const WebBody& body, std::chrono::seconds timeout, const QObject* context,
                        Done<QByteArray> done) const
{
    const TavrinClient client = *this;
    // The context may be destroyed while the token is awaited; then nothing is sent and this step
    // does not call back. A null context looks the same to the guard, so callers have to pass a
    // live object.
    const QPointer<const QObject> guard(context);
    withSiteToken(path, context, std::move(done),
                  [client, body, timeout, guard](const QUrl& url, const QString& token, const Done<QByteArray>& done) {
                      HTTPTransport::Request request = webRequest(url, "POST", token, timeout);
                      request.headers.append(HTTPTransport::Header("Content-Type", "application/json"));
                      request.body = jsonBody(body);
                      if (guard)
                          client.sendPost(request, guard, std::nullopt, done);
                  });
}

void TavrinClient::contact(const QString& topic, const QString& message, const QString& path,
                           const std::optional<Sender>& sender, const QObject* context, Done<void> done) const
{
    WebBody body{{u"topic"_s, topic}, {u"message"_s, message}, {u"path"_s, path}};
    if (sender)
        body.append({{u"name"_s, sender->name}, {u"email"_s, sender->email}});
    const TavrinClient client = *this;
    const QPointer<const QObject> guard(context);
    // Serves both ways in, with a token or without. It captures copies because the token may
    // arrive after contact() has returned.
    const auto send = [client, body, guard, done](const std::optional<QString>& token) {
        const std::optional<QUrl> url = client.siteAddress(u"api/contact"_s);
        if (!url)
            return done(std::unexpected(SupabaseError::of(SupabaseError::Kind::notConfigured)));
        HTTPTransport::Request request = webRequest(*url, "POST", token, std::chrono::seconds(60));
        request.headers.append(HTTPTransport::Header("Content-Type", "application/json"));
        request.body = jsonBody(body);
        if (guard)
            client.sendPost(request, guard, TavrinError::Kind::contactRateLimited, bodyIgnored(done));
    };
    // Someone who says who they are may write while signed out.
    if (sender)
        return send(std::nullopt);
    // Without a sender the session has to say who is writing, so a failure to get a token ends the
    // call before anything is sent.
    m_auth->bearerToken(context, [send, done](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(token.error()));
        send(*token);
    });
}
