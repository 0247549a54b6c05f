#pragma once

#include "relay/dev_runner.h"
#include "relay/link_error.h"
#include "relay/local_network.h"

#include <QJsonValue>
#include <QObject>

#include <expected>
#include <functional>

class Defaults;

namespace MacLink {

// The phone's development servers and the ports listening in a checkout:
// what it shows on its preview screen, and the dev script it starts and
// stops there. The listening ports are read off the interface thread; the
// answers come back on it. Lives on the interface thread.
class PhoneServers : public QObject {
    Q_OBJECT

public:
    using Reply = std::function<void(std::expected<QJsonValue, LinkError>)>;

    explicit PhoneServers(DevRunner::Setup runner, QObject* parent = nullptr);

    DevRunner& runner() { return m_runner; }

    // Where the dev servers listen: the first of `addresses` when the user
    // lets them be reached from the local network, else the loopback.
    static QString serverHost(const Defaults& defaults, const QList<LocalNetwork::Address>& addresses);

    // The checkout's previews: its servers, this computer's names and
    // networks, and its dev script.
    void previews(const QString& checkout, const Reply& reply);
    // Starts the checkout's dev script, then answers its previews.
    void startServer(const QString& checkout, const Reply& reply);
    // Stops the checkout's dev script, then answers its previews.
    void stopServer(const QString& checkout, const Reply& reply);

private:
    DevRunner m_runner;
};

} // namespace MacLink
