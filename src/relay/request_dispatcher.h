#pragma once

#include "relay/envelope.h"
#include "relay/link_error.h"
#include "relay/reply_records.h"

#include <QJsonValue>

#include <expected>
#include <functional>

namespace MacLink {

class PhoneAgents;

// The one switch between an admitted, opened request and the record that
// answers it. Every request record is read before anything runs, and a
// request naming a checkout this computer does not offer is refused before
// its work; operations this computer does not serve yet are refused with a
// sentence of their own.
class RequestDispatcher {
public:
    // The checkouts offered to the phone, read afresh at every request so a
    // repository removed from the Code tab stops being reachable at once.
    using Checkouts = std::function<QList<Checkout>()>;

    explicit RequestDispatcher(Checkouts checkouts) : m_checkouts(std::move(checkouts)) {}

    // The agent sessions the phone drives; until set, their operations are
    // not served.
    void serveAgents(PhoneAgents* agents) { m_agents = agents; }

    using Answer = std::expected<QJsonValue, LinkError>;

    // The reply record for `op`, whose payload `opened` carries unsealed.
    Answer answer(Op op, const Message& opened) const;
    // The same, handed to `reply` once it is known: some operations wait on
    // the bench before they can answer.
    void answer(Op op, const Message& opened, std::function<void(Answer)> reply) const;
    QList<Checkout> checkouts() const { return m_checkouts(); }
    // The offered checkout whose id is `checkout` letter for letter.
    std::expected<Checkout, LinkError> checkout(const QString& checkout) const;

    static QString notServed();
    static QString notOffered();

private:
    Checkouts m_checkouts;
    PhoneAgents* m_agents = nullptr;
};

} // namespace MacLink
