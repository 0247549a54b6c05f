#pragma once

#include "support/account/account_database.h"
#include "support/loopback_http_server.h"

#include <QHash>
#include <QMap>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// The account web API of the stand-in backend, under "api/": JSON over HTTP
// with the session's access token as the bearer and no API key. It keeps the
// linked forge accounts in their row tables, hands out the GitLab token it
// was given, lists and scans what the tests set for each forge, deletes
// projects and the account, and takes three contact messages every ten
// minutes. A request whose token is still at the first factor, for a user
// with a verified factor, is refused with 401 and the code "mfa_required".
class WebApiRoutes {
public:
    using Request = LoopbackHttpServer::Request;
    using Answer = LoopbackHttpServer::Answer;
    enum class Forge { github, gitlab };

    explicit WebApiRoutes(AccountDatabase& database) : m_database(&database) {}

    // `path` is what follows "api/"; `claims` those of a verified bearer
    // token, empty when the request carried none.
    Answer answer(const Request& request, const QByteArray& path, const QJsonObject& claims);

    // What a forge's repository listing answers with; none set answers 404.
    void setListing(Forge forge, const QJsonObject& listing) { m_listings.insert(forge, listing); }
    // What a forge's scan answers with, whatever the repositories asked for;
    // none set answers 404.
    void setScanPayload(Forge forge, const QJsonObject& payload) { m_scans.insert(forge, payload); }
    // What registering a GitHub token answers from now on: the app's
    // installations the token can see, and the app's slug when given. Until
    // set, one installation and the slug "tavrin-app".
    void setGitHubApp(QJsonArray installations, std::optional<QString> slug)
    {
        m_githubApp = {std::move(installations), std::move(slug)};
    }
    // The forge tokens handed to the API, in order.
    const QStringList& receivedTokens() const { return m_tokens; }
    // The contact messages taken, as their JSON bodies.
    const QJsonArray& messages() const { return m_messages; }
    // The next request to write a briefing is refused with `status` and, when
    // given, `code` as its "error".
    void refuseNextBriefing(int status, std::optional<QString> code)
    {
        m_briefingRefusal = std::pair(status, std::move(code));
    }

private:
    Answer registerGitHub(const QByteArray& userID, const QJsonObject& body);
    Answer registerGitLab(const QByteArray& userID, const QJsonObject& body);
    Answer contact(const QJsonObject& body, bool signedIn);
    Answer deleteProject(const QByteArray& userID, const QJsonObject& body);
    Answer briefing(const QByteArray& userID, const QJsonObject& body);
    bool owesSecondFactor(const QJsonObject& claims);

    AccountDatabase* m_database;
    QMap<Forge, QJsonObject> m_listings;
    QMap<Forge, QJsonObject> m_scans;
    QHash<QByteArray, QString> m_gitLabTokens;
    QStringList m_tokens;
    QJsonArray m_messages;
    std::optional<std::pair<int, std::optional<QString>>> m_briefingRefusal;
    std::pair<QJsonArray, std::optional<QString>> m_githubApp{
        QJsonArray{QJsonObject{{QStringLiteral("installationId"), 4242},
                               {QStringLiteral("accountLogin"), QStringLiteral("octo")},
                               {QStringLiteral("accountType"), QStringLiteral("User")}}},
        QStringLiteral("tavrin-app")};
};
