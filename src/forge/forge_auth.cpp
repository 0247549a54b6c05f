/*
 * Keeps one sign-in controller per provider and relays their changes as a single signal that
 * carries the provider. The queries all go through `controller`, so even asking whether a provider
 * is connected can create its controller.
 */
#include "forge/forge_auth.h"

#include "forge/github_client.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <algorithm>
#include <array>
#include <memory>

ForgeAuth::ForgeAuth(HTTPTransport& transport, Defaults& defaults, TokenStore tokens, ForgeMaker forge,
                     AuthController::SignOutHooks signOut, QObject* parent)
    : QObject(parent), m_transport(transport), m_defaults(defaults), m_tokens(std::move(tokens)),
      m_forge(std::move(forge)), m_signOut(std::move(signOut))
{
}

ForgeAuth::~ForgeAuth() = default;

AuthController& ForgeAuth::controller(Provider provider)
{
    // A reference to the member itself, so the assignment below fills the slot that the next call
    // finds.
    std::unique_ptr<AuthController>& slot = provider == Provider::gitlab ? m_gitlab : m_github;
    if (slot)
        return *slot;
    // A further GitHub login's client answers with that login's own token.
    AuthController::ClientMaker client = [this](const QString& token) -> std::shared_ptr<const Forge> {
        return std::make_shared<GitHubClient>(m_transport, TokenStore::known(token),
                                              GitHubClient::apiBaseAddress(m_defaults));
    };
    const std::optional<QString> login =
        provider == Provider::github ? m_defaults.stringValue(DefaultsKeys::githubLogin) : std::nullopt;
    slot = std::make_unique<AuthController>(provider, login, m_forge(provider), m_transport, m_defaults, m_tokens,
                                            std::move(client), m_signOut);
    // Connected after construction, so a change signalled inside the controller's constructor is
    // not relayed.
    connect(slot.get(), &AuthController::changed, this, [this, provider] { Q_EMIT changed(provider); });
    return *slot;
}

bool ForgeAuth::isConnected(Provider provider)
{
    return std::holds_alternative<AuthController::Connected>(controller(provider).phase());
}

std::optional<Provider> ForgeAuth::firstConnected()
{
    for (const Provider provider : {Provider::github, Provider::gitlab})
        if (isConnected(provider))
            return provider;
    return std::nullopt;
}

void ForgeAuth::whenRead(const QObject* context, std::function<void()> then)
{
    const auto reading = [this] {
        // Stops at the first controller still reading, so GitLab's may be made only when a change
        // from GitHub's runs this check again.
        return std::ranges::any_of(std::array{Provider::github, Provider::gitlab}, [this](Provider provider) {
            return std::holds_alternative<AuthController::ReadingToken>(controller(provider).phase());
        });
    };
    if (!reading())
        return then();
    // The lambda needs the handle of a connection that `connect` has yet to return, hence the
    // shared, initially empty one.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ForgeAuth::changed, context, [reading, connection, then = std::move(then)] {
        if (reading())
            return;
        // Disconnected before the call, so a change that `then` causes cannot run it a second
        // time.
        QObject::disconnect(*connection);
        then();
    });
}

#include "moc_forge_auth.cpp"
