#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

class HTTPTransport;
class ModelContext;
class SupabaseAuth;

// Short alerts to the user's paired phones, posted to the hosted backend's
// push function with the signed-in user's token; the backend hands them to
// the phones' push service, which is outside the link's sealing. So an
// alert says only that something wants the user's eyes, never what: no task
// title, summary, folder or branch travels in it. The phone reads the rest
// over the sealed link. Alerts are fire-and-forget; a failure is logged.
class PhonePush : public QObject {
    Q_OBJECT
public:
    enum class HandIn { ready, failed };

    struct Alert {
        QString title;
        QString body;
        std::optional<QUuid> project;
        // The node id of the pull request a hand-in made ready.
        std::optional<QString> pull;
    };

    // `account` may go away; alerts are then dropped.
    PhonePush(SupabaseAuth* account, HTTPTransport& transport, QObject* parent = nullptr);

    // An agent handed in its work (with its pull request), or the hand-in failed.
    void announceHandIn(HandIn outcome, std::optional<QUuid> project, std::optional<QString> pull);
    // A terminal agent, named as the user knows it, waits for an answer.
    void announceAgent(const QString& agentName, std::optional<QUuid> project);

    // The JSON object the backend receives: string values, keys sorted.
    static QByteArray body(const Alert& alert);
    static Alert handInAlert(HandIn outcome, std::optional<QUuid> project, std::optional<QString> pull);
    static Alert agentAlert(const QString& agentName, std::optional<QUuid> project);
    // The project linked to the repository that the checkout's "origin"
    // names, letter case aside; the first one found when several are.
    static std::optional<QUuid> projectForCheckout(const QString& folder, ModelContext& context);

private:
    void post(const Alert& alert);

    QPointer<SupabaseAuth> m_account;
    HTTPTransport& m_transport;
};
