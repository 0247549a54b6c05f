#pragma once

#include "relay/envelope.h"
#include "relay/link_error.h"
#include "relay/reply_records.h"

#include <QJsonValue>

#include <expected>
#include <functional>

namespace MacLink {

class PhoneFiles;
class PhoneServers;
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

    // The development servers, ports and pull requests the phone reaches;
    // none serves them.
    void serveServers(PhoneServers* servers) { m_servers = servers; }
    // The agent sessions the phone drives; until set, their operations are
    // not served.
    void serveAgents(PhoneAgents* agents) { m_agents = agents; }

    using Answer = std::expected<QJsonValue, LinkError>;
    using Reply = std::function<void(Answer)>;

    // The reply record for `op`, whose payload `opened` carries unsealed,
    // for the work done on the spot; the rest is served by `respond` alone.
    Answer answer(Op op, const Message& opened) const;
    // The reply record for `op` through `reply`: at once for the work done
    // on the spot, later for the work that waits on the disk, processes,
    // the network or the bench.
    void respond(Op op, const Message& opened, const Reply& reply) const;
    QList<Checkout> checkouts() const { return m_checkouts(); }
    // The offered checkout whose id is `checkout` letter for letter.
    std::expected<Checkout, LinkError> checkout(const QString& checkout) const;

    static QString notServed();
    static QString notOffered();

    // The files of the offered checkouts are served through `files`, which
    // outlives the dispatcher; without it they are not served.
    void serveFiles(PhoneFiles* files) { m_files = files; }
    // The relay turned off: what is kept of the checkouts between requests goes.
    void relayOff();

private:
    // Reads the record, looks its checkout up and has `serve` answer it
    // through `reply`.
    template <typename Record, typename Serve>
    void respondFiles(const Message& opened, const Reply& reply, Serve serve) const;

    Checkouts m_checkouts;
    PhoneFiles* m_files = nullptr;
    PhoneServers* m_servers = nullptr;
    PhoneAgents* m_agents = nullptr;
};

} // namespace MacLink
