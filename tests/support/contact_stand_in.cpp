/*
 * Checks a contact request step by step and answers with the first objection it meets, or counts
 * the message as taken. Path, method and content type come first, then the body, then who is
 * sending, and last the allowance, so a request with several faults gets the earliest one's
 * status.
 */
#include "support/contact_stand_in.h"

#include <QJsonDocument>

namespace {

QByteArray errorBody(const char* text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromLatin1(text)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

ContactStandIn::ContactStandIn(QObject* parent)
    : QObject(parent), m_server([this](const LoopbackHttpServer::Request& received) {
          const Request request{
              .method = received.method,
              .path = received.target,
              .headers = received.headers,
              .body = received.body,
              .json = QJsonDocument::fromJson(received.body).object(),
          };
          // Stored before answering, so refused and scripted requests are listed too.
          m_requests.append(request);
          const auto [status, body] = answer(request);
          return LoopbackHttpServer::Answer::json(status, body);
      })
{}

std::pair<int, QByteArray> ContactStandIn::answer(const Request& request)
{
    // Taking the scripted answer also clears it, and the request skips the checks and the count.
    if (m_scripted)
        return std::exchange(m_scripted, std::nullopt).value();
    if (request.path != "/api/contact")
        return {404, errorBody("not found")};
    if (request.method != "POST")
        return {405, errorBody("method not allowed")};
    if (!request.headers.value("content-type").startsWith("application/json"))
        return {415, errorBody("send JSON")};
    for (const char* member : {"topic", "message", "path"}) {
        if (!request.json.value(QLatin1StringView(member)).isString())
            return {400, errorBody("topic, message and path are required")};
    }
    // QString sizes count UTF-16 units; a message of exactly 10,000 still passes.
    if (request.json.value(QStringLiteral("message")).toString().size() > messageLimit)
        return {400, errorBody("message is too long")};

    const QByteArray authorization = request.headers.value("authorization");
    if (!authorization.isEmpty()) {
        // Another scheme leaves an empty token, which is then looked up like any other.
        const QByteArray token = authorization.startsWith("Bearer ") ? authorization.mid(7) : QByteArray();
        if (!m_tokens.contains(token))
            return {401, errorBody("invalid token")};
        if (m_tokens.value(token) == Token::waitsForCode)
            return {401, R"({"code":"mfa_required","error":"second factor required"})"};
    } else if (!request.json.value(QStringLiteral("name")).isString() ||
               !request.json.value(QStringLiteral("email")).isString()) {
        return {400, errorBody("name and email are required")};
    }
    // Reached by valid messages alone, so three are taken and the fourth gets 429.
    if (m_taken >= messagesTaken)
        return {429, errorBody("rate limited")};
    ++m_taken;
    return {200, "{}"};
}

#include "moc_contact_stand_in.cpp"
