/*
 * Serves the phone's requests about a checkout's development servers and hands pull requests on to
 * their own class. Starting and stopping both end in the same previews answer, so the phone gets
 * the current state back from each.
 */
#include "relay/phone_servers.h"

#include "relay/dev_servers.h"
#include "relay/record_coding.h"

#include "platform/background_work.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

namespace MacLink {

PhoneServers::PhoneServers(DevRunner::Setup runner, PhonePullRequest::Setup pullRequests, QObject* parent)
    : QObject(parent), m_runner(std::move(runner)), m_pullRequests(std::move(pullRequests))
{
}

// The first listed address is used only when the setting allows the network; with the setting on
// but an empty list, the host is still the loopback address.
QString PhoneServers::serverHost(const Defaults& defaults, const QList<LocalNetwork::Address>& addresses)
{
    const bool onNetwork =
        defaults.boolValue(DefaultsKeys::relayServersOnNetwork).value_or(DefaultsKeys::relayServersOnNetworkAbsent);
    return onNetwork && !addresses.isEmpty() ? addresses.front().address : QStringLiteral("127.0.0.1");
}

void PhoneServers::previews(const QString& checkout, const Reply& reply)
{
    // The worker uses only its copy of the path. The runner is a member, so its script is filled
    // in by the second function, once the worker is done.
    runInBackground(
        this,
        [checkout] {
            return Previews{.servers = DevServers::servers(checkout), .hosts = DevServers::hosts(), .dev = std::nullopt,
                            .prefixes = DevServers::prefixes()};
        },
        [this, checkout, reply](Previews previews) {
            previews.dev = m_runner.devScript(checkout);
            reply(encodeRecord(previews));
        },
        PoolPriority::userInitiated);
}

void PhoneServers::startServer(const QString& checkout, const Reply& reply)
{
    // A failed start replies with its error and returns, so that previews can't send a second
    // reply.
    if (const auto started = m_runner.start(checkout); !started)
        return reply(std::unexpected(started.error()));
    previews(checkout, reply);
}

void PhoneServers::stopServer(const QString& checkout, const Reply& reply)
{
    m_runner.stop(checkout);
    previews(checkout, reply);
}

void PhoneServers::pullRequest(const QString& checkout, const Reply& reply)
{
    m_pullRequests.open(checkout, reply);
}

} // namespace MacLink

#include "moc_phone_servers.cpp"
