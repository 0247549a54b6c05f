/*
 * Plays the server side of the device flow: one endpoint hands out the codes, the other is polled
 * until the state set by the test decides the reply. Both share the form and client id checks, and
 * the forge chosen at construction selects the paths, error codes and error status.
 */
#include "support/device_flow_stand_in.h"

#include <QJsonDocument>
#include <QJsonObject>

DeviceFlowStandIn::DeviceFlowStandIn(Forge forge, QString clientID, int interval, QObject* parent)
    : QObject(parent), m_forge(forge), m_clientID(std::move(clientID)), m_interval(interval),
      m_server([this](const LoopbackHttpServer::Request& request) { return answer(request); })
{}

LoopbackHttpServer::Answer DeviceFlowStandIn::oauthError(const QByteArray& code, std::optional<int> interval) const
{
    QJsonObject object{{QStringLiteral("error"), QString::fromLatin1(code)}};
    if (interval)
        object.insert(QStringLiteral("interval"), *interval);
    const int status = m_forge == Forge::github ? 200 : 400;
    return LoopbackHttpServer::Answer::json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

LoopbackHttpServer::Answer DeviceFlowStandIn::answer(const LoopbackHttpServer::Request& request)
{
    // Scripted answers are used up in the order they were added, ahead of every check.
    if (!m_scripted.isEmpty())
        return m_scripted.takeFirst();
    const bool github = m_forge == Forge::github;
    const QByteArray codePath = github ? "/login/device/code" : "/oauth/authorize_device";
    const QByteArray tokenPath = github ? "/login/oauth/access_token" : "/oauth/token";
    // Matching the start of the header lets a parameter such as a charset follow the type.
    const bool formPost = request.method == "POST" &&
                          request.headers.value("content-type").startsWith("application/x-www-form-urlencoded");
    if (!formPost || (request.path() != codePath && request.path() != tokenPath))
        return LoopbackHttpServer::Answer{.status = 404, .headers = {}, .body = "Not Found"};
    const QHash<QString, QString> form = request.form();
    if (form.value(QStringLiteral("client_id")) != m_clientID)
        return oauthError(github ? "incorrect_client_credentials" : "invalid_client");
    if (request.path() == tokenPath)
        return poll(form);
    // The codes are fixed and asking again does not reset the state, so an approval given earlier
    // still holds. The 900 seconds are merely announced; no timer runs here.
    const QJsonObject object{
        {QStringLiteral("device_code"), deviceCode()},
        {QStringLiteral("user_code"), userCode()},
        {QStringLiteral("verification_uri"), baseAddress().resolved(QUrl(QStringLiteral("login/device"))).toString()},
        {QStringLiteral("expires_in"), 900},
        {QStringLiteral("interval"), m_interval},
    };
    return LoopbackHttpServer::Answer::json(200, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

LoopbackHttpServer::Answer DeviceFlowStandIn::poll(const QHash<QString, QString>& form)
{
    if (form.value(QStringLiteral("grant_type")) != u"urn:ietf:params:oauth:grant-type:device_code")
        return oauthError("unsupported_grant_type");
    if (form.value(QStringLiteral("device_code")) != deviceCode())
        return oauthError(m_forge == Forge::github ? "incorrect_device_code" : "invalid_grant");
    // Comes before the state, so even an approved flow is told to slow down once. From an interval
    // of 5, GitHub's answer says 10 and the next one 15; GitLab's omits the figure, though the
    // raised interval appears in its next code answer.
    if (m_slowDownNext) {
        m_slowDownNext = false;
        m_interval += 5;
        return oauthError("slow_down", m_forge == Forge::github ? std::optional(m_interval) : std::nullopt);
    }
    // Polling leaves the state as it is, so once approved, repeated polls get the same token.
    switch (m_state) {
    case State::pending:
        return oauthError("authorization_pending");
    case State::denied:
        return oauthError("access_denied");
    case State::expired:
        return oauthError("expired_token");
    case State::approved:
        break;
    }
    const QJsonObject object{{QStringLiteral("access_token"), m_token},
                             {QStringLiteral("token_type"), QStringLiteral("bearer")},
                             {QStringLiteral("scope"), m_forge == Forge::github ? QString() : QStringLiteral("api")}};
    return LoopbackHttpServer::Answer::json(200, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

#include "moc_device_flow_stand_in.cpp"
