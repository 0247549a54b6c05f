/*
 * Turns agents' signals and hand-in outcomes into push announcements that carry a project, not the
 * checkout path.
 */
#include "bench/phone_alerts.h"

#include "agents/claude_sessions.h"

#include <QPointer>

PhoneAlerts::PhoneAlerts(SupabaseAuth* account, HTTPTransport& transport, ModelContext& context,
                         ClaudeSessions& terminals, QObject* parent)
    : QObject(parent), m_push(account, transport)
{
    // The context is captured by reference and must outlive this object; the connection itself
    // ends with it.
    connect(&terminals, &ClaudeSessions::tellPhone, this,
            [this, &context](const QString& agent, const QString& checkout) {
                m_push.announceAgent(agent, PhonePush::projectForCheckout(checkout, context));
            });
}

AgentHandIn::TellPhone PhoneAlerts::handIns()
{
    return [alerts = QPointer(this)](AgentHandIn::Outcome outcome, const QUuid& project,
                                     const std::optional<QString>& pull) {
        if (!alerts)
            return;
        // Every outcome other than `ready` is announced as failed.
        alerts->m_push.announceHandIn(outcome == AgentHandIn::Outcome::ready ? PhonePush::HandIn::ready
                                                                             : PhonePush::HandIn::failed,
                                      project, pull);
    };
}

#include "moc_phone_alerts.cpp"
