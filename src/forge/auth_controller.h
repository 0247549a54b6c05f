#pragma once

#include "forge/device_flow.h"
#include "forge/forge.h"
#include "forge/github_reach.h"
#include "forge/token_store.h"
#include "model/provider.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class Defaults;
class HTTPTransport;

// The sign-in state of one forge: device-flow sign-in with its polling, the
// saved token's rechecks, disconnecting, and for GitHub the further logins
// kept beside the main one. Every failure ends as a sentence in the phase or,
// while a further login is being added, in `loginProblem`; nothing is thrown
// to the views, which redraw on `changed()`. Lives on the interface thread.
class AuthController : public QObject {
    Q_OBJECT

public:
    // The keychain has not yet said whether a token is saved; it is asked
    // without waiting, as a locked keychain may never answer.
    struct ReadingToken {
        bool operator==(const ReadingToken&) const = default;
    };
    struct Disconnected {
        bool operator==(const Disconnected&) const = default;
    };
    struct RequestingCode {
        bool operator==(const RequestingCode&) const = default;
    };
    // The user opens the verification address and types the user code.
    struct AwaitingAuthorization {
        DeviceFlow::Verification verification;
        bool operator==(const AwaitingAuthorization&) const = default;
    };
    struct SavingToken {
        bool operator==(const SavingToken&) const = default;
    };
    struct Connected {
        std::optional<QString> login;
        bool operator==(const Connected&) const = default;
    };
    struct Failed {
        QString text;
        bool operator==(const Failed&) const = default;
    };
    using Phase = std::variant<ReadingToken, Disconnected, RequestingCode, AwaitingAuthorization, SavingToken, Connected, Failed>;

    // What the last completed sign-in produced, for the settings to take.
    struct Grant {
        QString token;
        std::optional<QString> refresh;
        bool operator==(const Grant&) const = default;
    };

    // The forge of one further GitHub login, made from its token.
    using ClientMaker = std::function<std::shared_ptr<const Forge>(const QString& token)>;
    // Calls `then` after the wait unless `context` is gone first.
    using Sleep = std::function<void(DeviceFlow::Seconds wait, QObject* context, std::function<void()> then)>;
    using Clock = std::function<QDateTime()>;
    // How the sign-in waits between polls and tells the time: a timer and the
    // system clock, unless a test moves time on by hand.
    struct Timing {
        Sleep sleep = sleepOnTimer;
        Clock clock = [] { return QDateTime::currentDateTimeUtc(); };
    };

    // What a sign-in that goes takes with it beyond this computer's keychain.
    struct SignOutHooks {
        // Revokes a GitHub token at the hosted account. Unset, no token is
        // revoked anywhere.
        std::function<void(const QString& token)> revokeGitHubToken;
        // Signs the in-app browser out of the forge's web site. Unset, the
        // browser's sign-in stays.
        std::function<void(Provider provider)> forgetWebSignIn;
    };

    // `forge` answers whose the saved token is and reads the keychain at every
    // call; `client` makes the forges of further GitHub logins. The saved
    // token and the further logins are asked for here and come later: the
    // phase is `ReadingToken` until the keychain answers.
    AuthController(Provider provider, std::optional<QString> login, std::shared_ptr<const Forge> forge,
                   HTTPTransport& transport, Defaults& defaults, TokenStore store, ClientMaker client,
                   SignOutHooks signOut, Timing timing, QObject* parent = nullptr);
    AuthController(Provider provider, std::optional<QString> login, std::shared_ptr<const Forge> forge,
                   HTTPTransport& transport, Defaults& defaults, TokenStore store, ClientMaker client,
                   SignOutHooks signOut, QObject* parent = nullptr)
        : AuthController(provider, std::move(login), std::move(forge), transport, defaults, std::move(store),
                         std::move(client), std::move(signOut), Timing{}, parent)
    {}
    ~AuthController() override;

    Provider provider() const { return m_provider; }
    const Phase& phase() const { return m_phase; }
    const QStringList& otherLogins() const { return m_otherLogins; }
    bool addingLogin() const { return m_addingLogin; }
    const std::optional<QString>& loginProblem() const { return m_loginProblem; }
    const std::optional<Grant>& freshGrant() const { return m_freshGrant; }
    // Why the keychain could not say whether a token is saved, when it failed.
    const std::optional<KeychainError>& readFailure() const { return m_readFailure; }
    bool signingIn() const { return m_task.has_value(); }

    // The next sign-in adds a further GitHub login instead of the main one.
    void setAddingLogin(bool adding);
    void setLoginProblem(std::optional<QString> problem);
    // The settings take the grant, which leaves none behind.
    std::optional<Grant> takeFreshGrant();

    void beginSignIn();
    void cancelSignIn();
    void disconnect();
    // Both end by calling `done`, if given, and never fail.
    void recheckSavedToken(std::function<void()> done = {});
    void recheckOtherLogins(std::function<void()> done = {});
    void forgetLogin(const QString& login);
    // The user drops a further login: its token is handed to the revocation,
    // with a copy of its own, and the login forgotten at once.
    void disconnectLogin(const QString& login);

Q_SIGNALS:
    void changed();

private:
    static void sleepOnTimer(DeviceFlow::Seconds wait, QObject* context, std::function<void()> then);

    // What the keychain is known to hold for the provider's token account.
    enum class SavedToken { unknown, present, absent };

    QString providerName() const;
    void readSavedState(std::optional<QString> login);
    // The phase with no sign-in running, from what the keychain holds.
    Phase restingPhase() const;
    // True while the sign-in task `task` is the running one.
    bool running(quint64 task) const { return m_task == task; }
    void stopTask();
    // Hands a GitHub token to the revocation once this call is over.
    void revokeLater(const std::optional<QString>& token);
    // Reads that account's token and hands it to the revocation.
    void revokeSaved(const QString& account);
    void setPhase(Phase phase);
    void setOtherLogins(QStringList logins);
    void fail(const QString& message);
    void failWith(quint64 task, const DeviceFlow::Failure& failure);
    void pollForToken(quint64 task, DeviceFlow::Verification verification, DeviceFlow::Seconds wait);
    void finishSignIn(quint64 task, const DeviceFlow::Granted& granted);
    // A further login is added in three steps: whose the new token is, that
    // it is not the main login's, then the token kept under that login.
    void addLogin(quint64 task, const DeviceFlow::Granted& granted);
    void refuseMainLoginAgain(quint64 task, const DeviceFlow::Granted& granted, const QString& login);
    void keepAddedLogin(const DeviceFlow::Granted& granted, const QString& login);
    void promoteNextLogin();
    void dropSavedToken();
    void recheckNext(QStringList logins, std::function<void()> done);

    Provider m_provider;
    std::shared_ptr<const Forge> m_forge;
    DeviceFlow m_flow;
    Defaults& m_defaults;
    TokenStore m_store;
    ClientMaker m_client;
    SignOutHooks m_signOut;
    GitHubReach m_reach;
    Timing m_timing;
    Phase m_phase = ReadingToken{};
    SavedToken m_saved = SavedToken::unknown;
    std::optional<KeychainError> m_readFailure;
    QStringList m_otherLogins;
    bool m_addingLogin = false;
    std::optional<QString> m_loginProblem;
    std::optional<Grant> m_freshGrant;
    // The running sign-in; a cancelled one finds its number gone and stops.
    std::optional<quint64> m_task;
    quint64 m_lastTask = 0;
};
