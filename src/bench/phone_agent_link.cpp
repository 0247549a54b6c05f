/*
 * Ties the headless sessions to the relay from construction to destruction, passing on each
 * recorded event in the phone's form.
 */
#include "bench/phone_agent_link.h"

#include "agents/headless_sessions.h"
#include "relay/phone_relay.h"

PhoneAgentLink::PhoneAgentLink(HeadlessSessions& sessions, MacLink::PhoneRelay& relay, QString home,
                               ModelContext& context, MacLink::PhoneHandOff::Bench bench,
                               MacLink::PhoneHandOff::Timing timing, QObject* parent)
    : QObject(parent), m_desk(sessions, std::move(home)), m_handOff(context, m_desk, std::move(bench), timing),
      m_agents(m_desk, m_handOff), m_relay(relay)
{
    relay.serveAgents(&m_agents);
    connect(&sessions, &HeadlessSessions::recorded, this,
            [this](const AgentEvent& event) { m_relay.pushEvent(PhoneAgentDesk::phoneEvent(event)); });
}

PhoneAgentLink::~PhoneAgentLink()
{
    // This body runs before the members are destroyed, so the relay lets go of `m_agents` while it
    // still exists.
    m_relay.serveAgents(nullptr);
}

#include "moc_phone_agent_link.cpp"
