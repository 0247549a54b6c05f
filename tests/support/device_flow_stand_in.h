#pragma once

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A forge's OAuth device authorization endpoints on loopback, as GitHub
// ("/login/device/code", "/login/oauth/access_token") or a GitLab service
// ("/oauth/authorize_device", "/oauth/token") serve them: form-encoded POSTs,
// JSON answers. It hands out one device code; polls with it are answered
// "authorization_pending" until the user approves or denies, or the code is
// let run out. GitHub answers OAuth errors with status 200, GitLab with 400,
// as the services do. A wrong client id, device code or grant type is refused
// with the services' own error codes.
class DeviceFlowStandIn : public QObject {
    Q_OBJECT

public:
    enum class Forge { github, gitlab };

    static constexpr int firstInterval = 5;

    // `interval` is the wait between polls the code's answer asks for: the
    // services' five seconds, or none for a test that is not about waiting.
    DeviceFlowStandIn(Forge forge, QString clientID, int interval = firstInterval, QObject* parent = nullptr);

    // The web address (GitHub) or base address (GitLab) the flow's endpoints
    // go under.
    QUrl baseAddress() const { return m_server.baseAddress(); }
    QString deviceCode() const { return QStringLiteral("3584d83530557fdd1f46af8289938c8ef79f9dc5"); }
    QString userCode() const { return QStringLiteral("WDJB-MJHT"); }

    void approve(const QString& accessToken) { m_state = State::approved, m_token = accessToken; }
    void deny() { m_state = State::denied; }
    void letExpire() { m_state = State::expired; }
    // The next poll is answered "slow_down"; GitHub's answer carries the wait
    // raised by five seconds, GitLab's none.
    void slowDownNext() { m_slowDownNext = true; }
    // The next request of either kind gets this answer, whatever it holds.
    void answerNext(LoopbackHttpServer::Answer answer) { m_scripted.append(std::move(answer)); }

    const QList<LoopbackHttpServer::Request>& requests() const { return m_server.requests(); }

private:
    enum class State { pending, approved, denied, expired };

    LoopbackHttpServer::Answer answer(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Answer oauthError(const QByteArray& code, std::optional<int> interval = std::nullopt) const;
    LoopbackHttpServer::Answer poll(const QHash<QString, QString>& form);

    Forge m_forge;
    QString m_clientID;
    State m_state = State::pending;
    QString m_token;
    int m_interval;
    bool m_slowDownNext = false;
    QList<LoopbackHttpServer::Answer> m_scripted;
    LoopbackHttpServer m_server;
};
