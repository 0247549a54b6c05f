#pragma once

#include "relay/dev_runner.h"
#include "relay/link_error.h"
#include "relay/local_network.h"
#include "relay/phone_pull_request.h"

#include <QJsonValue>
#include <QObject>

#include <expected>
#include <functional>

class Defaults;

namespace MacLink {

// What the phone asks of a checkout's running and publishing: its preview
// screen's servers and listening ports, the dev script it starts and stops
// there, and the pull request of its branch. Work that waits on processes
// or the network runs off the interface thread; the answers come back on it.
// Lives on the interface thread.
class PhoneServers : public QObject {
    Q_OBJECT

public:
    using Reply = std::function<void(std::expected<QJsonValue, LinkError>)>;

    PhoneServers(DevRunner::Setup runner, PhonePullRequest::Setup pullRequests, QObject* parent = nullptr);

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
    // Pushes the checkout's branch and answers its pull request.
    void pullRequest(const QString& checkout, const Reply& reply);

private:
    DevRunner m_runner;
    PhonePullRequest m_pullRequests;
};

} // namespace MacLink
