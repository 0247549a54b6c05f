#pragma once

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// A loopback stand-in for the account web API's contact endpoint, speaking its
// wire format: POST "api/contact" with a JSON object of "topic", "message" and
// "path"; "name" and "email" from a sender who is not signed in, a bearer token
// from one who is. It answers as the service does: 400 with an "error" text for
// a malformed request or a message over 10,000 UTF-16 units, 401 for an unknown
// token (with "code": "mfa_required" for a session waiting for its second
// factor), 429 once three messages were taken, and 200 otherwise.
class ContactStandIn : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        // The request target as sent.
        QByteArray path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
        QJsonObject json;
    };

    enum class Token { accepted, waitsForCode };

    static constexpr qsizetype messageLimit = 10000;
    static constexpr int messagesTaken = 3;

    explicit ContactStandIn(QObject* parent = nullptr);

    // "http://127.0.0.1:<port>/", the base the contact path goes under.
    QUrl baseAddress() const { return m_server.baseAddress(); }
    void setToken(const QByteArray& token, Token state) { m_tokens.insert(token, state); }
    // The next request is answered with this status and body, whatever it holds.
    void answerNext(int status, const QByteArray& body) { m_scripted = std::pair{status, body}; }
    // Stops listening, so the next request finds nothing at the address.
    void close() { m_server.close(); }

    const QList<Request>& requests() const { return m_requests; }
    int taken() const { return m_taken; }

private:
    std::pair<int, QByteArray> answer(const Request& request);

    QHash<QByteArray, Token> m_tokens;
    std::optional<std::pair<int, QByteArray>> m_scripted;
    QList<Request> m_requests;
    int m_taken = 0;
    LoopbackHttpServer m_server;
};
