#pragma once

#include "app/agent_hand_in.h"
#include "relay/phone_push.h"

#include <QObject>

class ClaudeSessions;
class ModelContext;

// Tells the user's phones when an agent asks for an answer in a terminal and
// when a hand-in is ready for review or failed, through the backend's push
// function while the account is signed in. The alerts name the project at
// most; what the work is stays on this computer.
class PhoneAlerts : public QObject {
    Q_OBJECT

public:
    PhoneAlerts(SupabaseAuth* account, HTTPTransport& transport, ModelContext& context, ClaudeSessions& terminals,
                QObject* parent = nullptr);

    // What the hand-in endpoint tells the phones through; it does nothing
    // once these alerts are gone.
    AgentHandIn::TellPhone handIns();

private:
    PhonePush m_push;
};
