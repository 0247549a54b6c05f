#pragma once

#include "bench/phone_agent_desk.h"
#include "relay/phone_agents.h"
#include "relay/phone_hand_off.h"

#include <QObject>

class HeadlessSessions;
namespace MacLink {
class PhoneRelay;
}

// Puts the app's headless sessions behind the relay for as long as it
// lives: the phone's session requests reach them, every event they record
// goes out to the paired phones as it happens, and tasks the phone hands to
// agents go through the bench's own hand-off.
class PhoneAgentLink : public QObject {
    Q_OBJECT

public:
    PhoneAgentLink(HeadlessSessions& sessions, MacLink::PhoneRelay& relay, QString home, ModelContext& context,
                   MacLink::PhoneHandOff::Bench bench, MacLink::PhoneHandOff::Timing timing = {},
                   QObject* parent = nullptr);
    ~PhoneAgentLink() override;

private:
    PhoneAgentDesk m_desk;
    MacLink::PhoneHandOff m_handOff;
    MacLink::PhoneAgents m_agents;
    MacLink::PhoneRelay& m_relay;
};
