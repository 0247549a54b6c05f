#pragma once

#include "forge/auth_controller.h"
#include "forge/token_store.h"
#include "model/provider.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class HTTPTransport;

// The app's one sign-in state per forge: a controller for GitHub and one for
// GitLab, each made the first time it is asked for, since making one reads
// the keychain.
class ForgeAuth : public QObject {
    Q_OBJECT

public:
    // The forge a controller asks whom its saved token belongs to.
    using ForgeMaker = std::function<std::shared_ptr<const Forge>(Provider)>;

    // Every controller hands a sign-in that goes to `signOut`.
    ForgeAuth(HTTPTransport& transport, Defaults& defaults, TokenStore tokens, ForgeMaker forge,
              AuthController::SignOutHooks signOut, QObject* parent = nullptr);
    ~ForgeAuth() override;

    AuthController& controller(Provider provider);
    // The keychain the controllers keep their tokens in.
    const TokenStore& tokens() const { return m_tokens; }
    // Whether the provider's sign-in is connected.
    bool isConnected(Provider provider);
    // The first connected provider, GitHub before GitLab.
    std::optional<Provider> firstConnected();
    // Calls `then` on `context` once neither controller is still reading its
    // saved token from the keychain: at once when both have their answer.
    void whenRead(const QObject* context, std::function<void()> then);

Q_SIGNALS:
    // A controller's state changed.
    void changed(Provider provider);

private:
    HTTPTransport& m_transport;
    Defaults& m_defaults;
    TokenStore m_tokens;
    ForgeMaker m_forge;
    AuthController::SignOutHooks m_signOut;
    std::unique_ptr<AuthController> m_github;
    std::unique_ptr<AuthController> m_gitlab;
};
