#pragma once

#include "relay/agent_desk.h"
#include "relay/envelope.h"

#include <QJsonValue>

#include <expected>
#include <functional>

namespace MacLink {

class PhoneHandOff;
class RequestDispatcher;

// The phone's side of the agent sessions: reads each session request, finds
// its checkout among those offered, asks the app's sessions and writes the
// reply record; tasks handed to agents go to `handOff`. What the agents say
// reaches the phone as pushed events (PhoneRelay::pushEvent), and the phone
// catches up on missed ones by number.
class PhoneAgents {
public:
    PhoneAgents(AgentDesk& desk, PhoneHandOff& handOff) : m_desk(desk), m_handOff(handOff) {}

    // The reply record for one of the session operations, whose request
    // `opened` carries unsealed.
    std::expected<QJsonValue, LinkError> answer(Op op, const Message& opened, const RequestDispatcher& dispatcher);
    using Reply = std::function<void(std::expected<QJsonValue, LinkError>)>;
    // Whether `op` waits on more than the interface thread: handing a task
    // over, reading saved conversations and attached pictures from the disk.
    static bool answersLater(Op op) { return op == Op::handToAgent || op == Op::history || op == Op::sendMessage; }
    // Answers one of those and calls `reply` once, on the interface thread.
    void answerLater(Op op, const Message& opened, const RequestDispatcher& dispatcher, Reply reply);

private:
    std::expected<QJsonValue, LinkError> answer(Op op, const QJsonValue& request, const RequestDispatcher& dispatcher);
    void sendMessage(const MessageRequest& message, Reply reply);
    QList<SessionSummary> sessions() const;

    AgentDesk& m_desk;
    PhoneHandOff& m_handOff;
};

} // namespace MacLink
