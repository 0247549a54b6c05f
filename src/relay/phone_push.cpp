/*
 * Builds short alerts and posts them to the backend for the user's phones. The static functions
 * only shape data or look up a project; the two announce methods build an alert and pass it to a
 * shared post step. That step drops the alert unless the account is signed in, then waits for a
 * bearer token and sends the JSON. Nothing is retried or reported to the caller, so a failure
 * shows only in the log.
 */
#include "relay/phone_push.h"

#include "account/backend_config.h"
#include "account/supabase_auth.h"
#include "platform/http_transport.h"
#include "git/git_repository.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/log.h"
#include "platform/store/model_context.h"

#include <QJsonDocument>
#include <QJsonObject>

PhonePush::PhonePush(SupabaseAuth* account, HTTPTransport& transport, QObject* parent)
    : QObject(parent), m_account(account), m_transport(transport)
{
}

// A failed hand-in drops `pull` even when the caller passed one, so only a ready alert can point
// at a pull request.
PhonePush::Alert PhonePush::handInAlert(HandIn outcome, std::optional<QUuid> project, std::optional<QString> pull)
{
    if (outcome == HandIn::ready)
        return {QStringLiteral("Ready for review"), QStringLiteral("An agent handed in its work."), project,
                std::move(pull)};
    return {QStringLiteral("A hand-in didn't go through"),
            QStringLiteral("An agent's work stayed on its branch. Tavrin on the computer says why."), project,
            std::nullopt};
}

PhonePush::Alert PhonePush::agentAlert(const QString& agentName, std::optional<QUuid> project)
{
    return {agentName + QStringLiteral(" is asking"), QStringLiteral("It needs an answer on your computer."), project,
            std::nullopt};
}

// Goes from the folder to its origin URL, to the path in that URL, to a project with the same full
// name. A folder that isn't a repository, a missing or unreadable origin, or a failed fetch all
// give no project.
std::optional<QUuid> PhonePush::projectForCheckout(const QString& folder, ModelContext& context)
{
    const auto repository = GitRepository::open(folder);
    if (!repository)
        return std::nullopt;
    const std::optional<QString> url = (*repository)->remoteURL(QStringLiteral("origin"));
    const std::optional<QString> path = url ? GitRepository::remotePath(*url) : std::nullopt;
    const auto projects = context.fetch<Project>();
    if (!path || !projects)
        return std::nullopt;
    for (const Project* project : *projects) {
        const RemoteSource* remote = project->remote();
        // Only the project's name is lowercased here, so the match relies on `path` being in lower
        // case already.
        if (remote && !remote->isDeleted() && remote->fullName().toLower() == *path)
            return project->id();
    }
    return std::nullopt;
}

QByteArray PhonePush::body(const Alert& alert)
{
    // QJsonObject keeps its keys sorted, as the backend expects them.
    QJsonObject object{{QStringLiteral("title"), alert.title}, {QStringLiteral("body"), alert.body}};
    // Absent values leave their key out instead of sending null. With both set, the keys come out
    // as body, project, pull, title.
    if (alert.project)
        object.insert(QStringLiteral("project"), alert.project->toString(QUuid::WithoutBraces).toLower());
    if (alert.pull)
        object.insert(QStringLiteral("pull"), *alert.pull);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void PhonePush::announceHandIn(HandIn outcome, std::optional<QUuid> project, std::optional<QString> pull)
{
    post(handInAlert(outcome, project, std::move(pull)));
}

void PhonePush::announceAgent(const QString& agentName, std::optional<QUuid> project)
{
    post(agentAlert(agentName, project));
}

void PhonePush::post(const Alert& alert)
{
    // The account pointer clears itself when the account is destroyed, so it is tested before
    // every use.
    if (!m_account || m_account->phase().kind != SupabaseAuth::Phase::Kind::signedIn)
        return;
    // Configuration and payload are fixed before the token is asked for and copied into the
    // callback, as the alert is only a reference that may be gone when the token arrives.
    const BackendConfig config = m_account->config();
    const QByteArray payload = body(alert);
    m_account->bearerToken(this, [this, config, payload](std::expected<QString, SupabaseError> token) {
        if (!token) {
            qCCritical(lcPush, "Phone alert not sent: %s", qUtf8Printable(token.error().errorDescription()));
            return;
        }
        const auto address = BackendConfig::address(config.baseURL, QStringLiteral("functions/v1/phone-push"));
        if (!address) {
            qCCritical(lcPush, "Phone alert not sent: no backend address");
            return;
        }
        m_transport.send({.url = *address,
                          .method = "POST",
                          .headers = {{"apikey", config.anonKey},
                                      {"Authorization", "Bearer " + token->toUtf8()},
                                      {"Content-Type", "application/json"}},
                          .body = payload},
                         this, [](std::expected<HTTPTransport::Response, TransportError> response) {
                             // No response at all is a transport failure; an answer outside 200 to
                             // 299 is a refusal. A 204 passes silently, while a 404 is logged with
                             // its body.
                             if (!response) {
                                 qCCritical(lcPush, "Phone alert not sent: %s", qUtf8Printable(response.error().message()));
                                 return;
                             }
                             if (response->status < 200 || response->status > 299)
                                 qCCritical(lcPush, "Phone alert refused, %d: %s", response->status,
                                            qUtf8Printable(QString::fromUtf8(response->body)));
                         });
    });
}

#include "moc_phone_push.cpp"
