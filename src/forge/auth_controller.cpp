/*
 * Runs the sign-in of one forge as a chain of callbacks that move m_phase and emit changed().
 * beginSignIn asks for a code, pollForToken waits and asks until there is a final answer, and
 * finishSignIn saves the token either as the main login or, with m_addingLogin set, through the
 * three steps that begin in addLogin. m_task holds the number of the running sign-in, and its
 * callbacks compare their own number with it before going on. m_saved mirrors what the keychain
 * holds for the main account and decides the phase to fall back to, so it must be set before
 * restingPhase is asked.
 */
#include "forge/auth_controller.h"

#include "forge/forge_app.h"
#include "platform/log.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Shared by the deadline checked here before each wait and by the forge's own answer that the code
// has expired, so both read the same.
const QString expiredText = QStringLiteral("That code ran out. A fresh one takes a second.");

} // namespace

void AuthController::sleepOnTimer(DeviceFlow::Seconds wait, QObject* context, std::function<void()> then)
{
    // Rounding up keeps the timer from firing before the time asked for. The context ties the call
    // to the controller: once that is destroyed, Qt drops the timer and `then` never runs on a
    // dead object.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(wait), context, std::move(then));
}

AuthController::AuthController(Provider provider, std::optional<QString> login, std::shared_ptr<const Forge> forge,
                               HTTPTransport& transport, Defaults& defaults, TokenStore store, ClientMaker client,
                               SignOutHooks signOut, Timing timing, QObject* parent)
    : QObject(parent), m_provider(provider), m_forge(std::move(forge)),
      m_flow(transport, ForgeApp::of(provider, defaults)), m_defaults(defaults), m_store(std::move(store)),
      m_client(std::move(client)), m_signOut(std::move(signOut)), m_reach(defaults), m_timing(std::move(timing))
{
    readSavedState(std::move(login));
}

void AuthController::readSavedState(std::optional<QString> login)
{
    m_store.lookup(TokenStore::accessTokenAccount(m_provider), this,
                   [this, login = std::move(login)](const TokenStore::Lookup& token) {
                       if (!token) {
                           qCWarning(lcAuth, "Could not read the %s token: %s", qPrintable(providerName()),
                                     qPrintable(token.error().message()));
                           // A failed read is kept for readFailure(), but below it counts as no
                           // token, so the phase becomes Disconnected instead of staying at
                           // ReadingToken.
                           m_readFailure = token.error();
                       }
                       // A token saved or removed meanwhile is newer than this answer.
                       if (m_saved == SavedToken::unknown)
                           m_saved = token && *token ? SavedToken::present : SavedToken::absent;
                       // A sign-in begun meanwhile keeps its phase.
                       if (std::holds_alternative<ReadingToken>(m_phase))
                           setPhase(m_saved == SavedToken::present ? Phase(Connected{login}) : restingPhase());
                   });
    if (m_provider == Provider::github)
        m_store.extraLogins(this, [this](const QStringList& logins) {
            // A login added meanwhile stays listed.
            QStringList merged = logins;
            // m_otherLogins may already hold a login added before this answer came. With "ann" and
            // "cy" from the keychain and "bob" added meanwhile, the list becomes ann, bob, cy.
            for (const QString& added : m_otherLogins)
                if (!merged.contains(added))
                    merged.append(added);
            std::ranges::sort(merged);
            setOtherLogins(std::move(merged));
        });
}

AuthController::~AuthController() = default;

QString AuthController::providerName() const
{
    return forgeDisplayName(m_provider);
}

AuthController::Phase AuthController::restingPhase() const
{
    // Connected carries no login name from here, since the name is held only in the phase and not
    // beside m_saved.
    switch (m_saved) {
    case SavedToken::unknown:
        return ReadingToken{};
    case SavedToken::present:
        return Connected{};
    case SavedToken::absent:
        return Disconnected{};
    }
    return Disconnected{};
}

void AuthController::setPhase(Phase phase)
{
    // The comparison covers what a phase carries too, so Failed with a new text is a change, while
    // the same text again wakes no view.
    if (m_phase == phase)
        return;
    // The new value is in place before changed() goes out, because slots read the state back
    // through the getters. The other setters keep the same order.
    m_phase = std::move(phase);
    Q_EMIT changed();
}

void AuthController::setOtherLogins(QStringList logins)
{
    if (m_otherLogins == logins)
        return;
    m_otherLogins = std::move(logins);
    Q_EMIT changed();
}

void AuthController::setAddingLogin(bool adding)
{
    if (m_addingLogin == adding)
        return;
    m_addingLogin = adding;
    Q_EMIT changed();
}

void AuthController::setLoginProblem(std::optional<QString> problem)
{
    if (m_loginProblem == problem)
        return;
    m_loginProblem = std::move(problem);
    Q_EMIT changed();
}

std::optional<AuthController::Grant> AuthController::takeFreshGrant()
{
    // The grant is emptied before the signal, so a slot that looks at freshGrant() finds none.
    // changed() goes out even when there was nothing to take; a slot must therefore check
    // freshGrant() before calling this, or it would set itself off again without end.
    std::optional<Grant> taken = std::exchange(m_freshGrant, std::nullopt);
    Q_EMIT changed();
    return taken;
}

void AuthController::stopTask()
{
    // Aborts neither a timer nor a request. Their callbacks still arrive, find that running() is
    // false for their number and return without touching the state.
    m_task.reset();
}

void AuthController::beginSignIn()
{
    const ForgeApp& app = m_flow.app();
    // Without a usable client ID no request is made and no task number is used up.
    if (app.clientID.isEmpty() || app.clientID.startsWith(u"REPLACE_WITH")) {
        // A sign-in already under way goes on; only the phase says why no new
        // one started.
        setPhase(Failed{u"No client ID is set for "_qs + providerName() +
                        u". Tavrin cannot ask for a code without one — it comes from "_qs + app.registrationHint +
                        u"."_qs});
        return;
    }
    // A new number for each start makes an earlier sign-in stale without an explicit cancel: if
    // task 1 is still waiting when task 2 begins, running(1) compares 1 with 2 and its callbacks
    // stop.
    const quint64 task = ++m_lastTask;
    m_task = task;
    setPhase(RequestingCode{});
    m_flow.requestCode(m_timing.clock(), this,
                       [this, task](std::expected<DeviceFlow::Verification, DeviceFlow::Failure> code) {
                           if (!running(task))
                               return;
                           if (!code)
                               return failWith(task, code.error());
                           setPhase(AwaitingAuthorization{*code});
                           // The first poll also waits a full interval, as pollForToken sleeps
                           // before it asks.
                           pollForToken(task, *code, code->interval);
                       });
}

void AuthController::pollForToken(quint64 task, DeviceFlow::Verification verification, DeviceFlow::Seconds wait)
{
    if (!running(task))
        return;
    // The deadline is looked at only before a wait, so the poll after a wait
    // that crosses it still counts.
    if (m_timing.clock() >= verification.expiresAt) {
        stopTask();
        return fail(expiredText);
    }
    // One round is a wait, a poll and, while the answer is still pending, a new call of
    // pollForToken. The verification and the wait are captured by value, because both must outlive
    // this call.
    m_timing.sleep(wait, this, [this, task, verification, wait] {
        // The sign-in may have been cancelled or replaced during the wait, so the check comes
        // before a request is sent, and again when its answer arrives.
        if (!running(task))
            return;
        m_flow.poll(
            verification.deviceCode, wait, this,
            [this, task, verification, wait](std::expected<DeviceFlow::PollResult, DeviceFlow::Failure> result) {
                if (!running(task))
                    return;
                if (!result)
                    return failWith(task, result.error());
                // Holds references only, which is sound because std::visit uses it at once, inside
                // the callback that owns the verification. It must not be stored or captured for
                // later.
                struct Next {
                    AuthController& controller;
                    quint64 task;
                    const DeviceFlow::Verification& verification;
                    DeviceFlow::Seconds wait;
                    void operator()(const DeviceFlow::Granted& granted) const
                    {
                        controller.finishSignIn(task, granted);
                    }
                    void operator()(const DeviceFlow::Pending&) const
                    {
                        controller.pollForToken(task, verification, wait);
                    }
                    void operator()(const DeviceFlow::SlowDown& slower) const
                    {
                        // The longer interval replaces the wait for all later rounds, not just the
                        // next: after a wait of 5 seconds and a SlowDown of 10, each Pending
                        // passes 10 on until another SlowDown changes it.
                        controller.pollForToken(task, verification, slower.interval);
                    }
                    void operator()(const DeviceFlow::Expired&) const { end(expiredText); }
                    void operator()(const DeviceFlow::Denied&) const
                    {
                        end(u"Cancelled in the browser. Nothing was saved."_qs);
                    }
                    void operator()(const DeviceFlowError& error) const { end(error.message(controller.m_defaults)); }
                    void end(const QString& message) const
                    {
                        // The task ends before the message is set, so a view redrawing on
                        // changed() already sees signingIn() as false.
                        controller.stopTask();
                        controller.fail(message);
                    }
                };
                std::visit(Next{*this, task, verification, wait}, *result);
            });
    });
}

void AuthController::failWith(quint64 task, const DeviceFlow::Failure& failure)
{
    if (!running(task))
        return;
    // Must follow the check above: stopTask clears whichever task is running, so a late failure of
    // an old sign-in would otherwise end the new one.
    stopTask();
    fail(DeviceFlow::message(failure, m_defaults));
}

void AuthController::fail(const QString& message)
{
    // A failed main sign-in shows in the phase. When a further login was being added, the main one
    // is not affected, so the sentence goes to loginProblem and the phase returns to what m_saved
    // says.
    if (!m_addingLogin)
        return setPhase(Failed{message});
    setAddingLogin(false);
    setLoginProblem(message);
    setPhase(restingPhase());
}

void AuthController::finishSignIn(quint64 task, const DeviceFlow::Granted& granted)
{
    setPhase(SavingToken{});
    // The task keeps running for a further login, since whose token it is still has to be asked
    // and the user may cancel until then.
    if (m_addingLogin)
        return addLogin(task, granted);
    // The main sign-in ends as a task before the save, so signingIn() is already false while the
    // phase still reads SavingToken.
    stopTask();
    m_store.save(granted.accessToken, TokenStore::accessTokenAccount(m_provider), this,
                 [this, granted](const std::expected<void, KeychainError>& saved) {
                     if (!saved)
                         return setPhase(Failed{saved.error().message()});
                     // Set only once the keychain has confirmed the save, and before changed(), so
                     // that restingPhase and the views agree.
                     m_saved = SavedToken::present;
                     m_freshGrant = Grant{granted.accessToken, granted.refreshToken};
                     Q_EMIT changed();
                     // Asked after the save, because m_forge reads the keychain at each call and
                     // so answers for the new token. If the name can't be had, the phase is still
                     // Connected, just without a login: the token is saved either way.
                     m_forge->login(this, [this](Forge::Result<std::optional<QString>> login) {
                         setPhase(Connected{login ? *login : std::nullopt});
                     });
                 });
}

void AuthController::addLogin(quint64 task, const DeviceFlow::Granted& granted)
{
    const std::shared_ptr<const Forge> added = m_client(granted.accessToken);
    // The lambda holds `added` itself, which keeps this client alive until its answer arrives;
    // nothing else here owns it.
    added->login(this, [this, task, granted, added](Forge::Result<std::optional<QString>> name) {
        if (!running(task))
            return;
        // An error and an answer without a name end alike, since the token is to be stored under
        // the login and has no account without one.
        if (!name || !*name) {
            stopTask();
            return fail(u"GitHub didn't say whose login that was, so it wasn't added. Try again."_qs);
        }
        refuseMainLoginAgain(task, granted, **name);
    });
}

void AuthController::refuseMainLoginAgain(quint64 task, const DeviceFlow::Granted& granted, const QString& login)
{
    m_forge->login(this, [this, task, granted, login](Forge::Result<std::optional<QString>> main) {
        if (!running(task))
            return;
        // The last check for a cancel is behind, so the task ends here for both outcomes.
        stopTask();
        // GitHub logins ignore case, so "Ann" and "ann" are the same account. If the main login
        // can't be told, nothing can be compared and the new login is kept.
        if (main && *main && (*main)->toLower() == login.toLower()) {
            // The refused token is not saved anywhere, so this is the last place that can still
            // hand it to the revocation.
            revokeLater(granted.accessToken);
            return fail(
                u"That's "_qs + login +
                u", which is already connected. Sign in to GitHub in your browser as the other account, then add it again."_qs);
        }
        keepAddedLogin(granted, login);
    });
}

void AuthController::keepAddedLogin(const DeviceFlow::Granted& granted, const QString& login)
{
    m_store.save(granted.accessToken, TokenStore::loginAccount(login), this,
                 [this, granted, login](const std::expected<void, KeychainError>& saved) {
                     // m_addingLogin normally still holds here, which makes fail put the sentence
                     // in loginProblem and leave the main login's phase alone. That is why it is
                     // cleared only after a successful save.
                     if (!saved)
                         return fail(saved.error().message());
                     // A login that is added again gets its new token saved, but is not listed
                     // twice.
                     if (!m_otherLogins.contains(login)) {
                         QStringList logins = m_otherLogins;
                         logins.append(login);
                         std::ranges::sort(logins);
                         setOtherLogins(std::move(logins));
                     }
                     m_freshGrant = Grant{granted.accessToken, granted.refreshToken};
                     Q_EMIT changed();
                     setAddingLogin(false);
                     setPhase(Connected{});
                 });
}

void AuthController::cancelSignIn()
{
    // The task goes first, so that no slot woken by the two setters below still sees a sign-in
    // running.
    stopTask();
    setAddingLogin(false);
    setPhase(restingPhase());
}

void AuthController::revokeLater(const std::optional<QString>& token)
{
    // Does nothing for another provider, an unset hook or an empty token, so callers needn't
    // check. The token is copied into the timer's lambda because the reference may be gone by the
    // time it runs.
    if (m_provider == Provider::github && m_signOut.revokeGitHubToken && token)
        QTimer::singleShot(0, this, [this, token = *token] { m_signOut.revokeGitHubToken(token); });
}

void AuthController::revokeSaved(const QString& account)
{
    // Spares a keychain read whose result revokeLater would drop anyway.
    if (m_provider != Provider::github || !m_signOut.revokeGitHubToken)
        return;
    // The keychain answers in the order it is asked, so this read comes
    // before a removal asked for after it.
    m_store.lookup(account, this, [this](const TokenStore::Lookup& token) {
        if (token)
            revokeLater(*token);
    });
}

void AuthController::disconnect()
{
    stopTask();
    const QString account = TokenStore::accessTokenAccount(m_provider);
    revokeSaved(account);
    m_store.removeAccount(account, this);
    // Must come before promoteNextLogin, whose lookup goes on only while m_saved is absent. A
    // first read still on its way also finds it no longer unknown and leaves it alone.
    m_saved = SavedToken::absent;
    setPhase(Disconnected{});
    promoteNextLogin();
    // Signed out here, signed out in the app's browser too.
    if (m_signOut.forgetWebSignIn)
        QTimer::singleShot(0, this, [this] { m_signOut.forgetWebSignIn(m_provider); });
}

void AuthController::promoteNextLogin()
{
    if (m_otherLogins.isEmpty())
        return;
    // The list is kept sorted, so the next main login is the first by name, not the one added
    // first.
    const QString next = m_otherLogins.first();
    m_store.lookup(TokenStore::loginAccount(next), this, [this, next](const TokenStore::Lookup& token) {
        // A sign-in or a forgotten login meanwhile leaves the logins as they are.
        if (!token || !*token || m_saved != SavedToken::absent || m_task || !m_otherLogins.contains(next))
            return;
        // The token is saved under the main account first and its old entry removed only after
        // that succeeded, so a failed save can't lose it.
        m_store.save(**token, TokenStore::accessTokenAccount(m_provider), this,
                     [this, next](const std::expected<void, KeychainError>& saved) {
                         // A failed save is not shown: the login simply stays a further one.
                         if (!saved)
                             return;
                         m_saved = SavedToken::present;
                         m_store.removeAccount(TokenStore::loginAccount(next), this);
                         QStringList logins = m_otherLogins;
                         logins.removeAll(next);
                         setOtherLogins(std::move(logins));
                         m_reach.forget(next);
                         // The name is known here from the list, so the forge need not be asked as
                         // it is after a new sign-in.
                         setPhase(Connected{next});
                     });
    });
}

void AuthController::disconnectLogin(const QString& login)
{
    // The read for the revocation has to be asked for before forgetLogin removes the entry, as in
    // disconnect().
    revokeSaved(TokenStore::loginAccount(login));
    forgetLogin(login);
}

void AuthController::forgetLogin(const QString& login)
{
    // Removes the token without revoking it. recheckNext calls this directly for a token the forge
    // has already rejected; disconnectLogin adds the revocation.
    m_store.removeAccount(TokenStore::loginAccount(login), this);
    m_reach.forget(login);
    QStringList logins = m_otherLogins;
    logins.removeAll(login);
    setOtherLogins(std::move(logins));
}

void AuthController::dropSavedToken()
{
    // Unlike disconnect(), this neither revokes the token nor promotes another login, and it
    // leaves the phase to the caller, which sets the Failed text right after.
    m_store.removeAccount(TokenStore::accessTokenAccount(m_provider), this);
    m_saved = SavedToken::absent;
}

void AuthController::recheckSavedToken(std::function<void()> done)
{
    const auto finish = [done] {
        if (done)
            done();
    };
    // Only a connected login is checked. In any other phase `done` is called at once, without
    // asking the forge.
    if (!std::holds_alternative<Connected>(m_phase))
        return finish();
    m_forge->login(this, [this, finish](Forge::Result<std::optional<QString>> login) {
        // A new sign-in may have started while the forge answered.
        if (login || !std::holds_alternative<Connected>(m_phase))
            return finish();
        // Only the two kinds of error named here cost the token. Any other kind leaves both token
        // and phase as they were, so a passing failure signs nobody out.
        if (login.error().kind == ClientError::Kind::unauthorized) {
            qCInfo(lcAuth, "%s rejected the saved token; dropping it", qPrintable(providerName()));
            dropSavedToken();
            setPhase(Failed{providerName() + u" no longer accepts this computer's sign-in — it expired or was revoked. "
                                             u"Connect again for a fresh one."_qs});
        } else if (login.error().kind == ClientError::Kind::renewalRefused && m_provider == Provider::gitlab) {
            // Tavrin's account no longer holds a GitLab link to renew from.
            dropSavedToken();
            setPhase(Failed{u"GitLab's connection through Tavrin is gone, so this computer's token can't be renewed. "
                            u"Connect again."_qs});
        }
        finish();
    });
}

void AuthController::recheckOtherLogins(std::function<void()> done)
{
    // Passes a copy of the list, so a login forgotten during the round doesn't disturb the order
    // of those still to be checked.
    recheckNext(m_otherLogins, std::move(done));
}

void AuthController::recheckNext(QStringList logins, std::function<void()> done)
{
    if (logins.isEmpty()) {
        if (done)
            done();
        return;
    }
    // One login is asked at a time, and each answer starts the next call with a shorter list. With
    // ann and bob, ann is settled first, then bob, and the empty list calls `done` once.
    const QString login = logins.takeFirst();
    m_store.lookup(TokenStore::loginAccount(login), this,
                   [this, login, logins = std::move(logins), done = std::move(done)](const TokenStore::Lookup& token) {
                       // A token that can't be read or isn't there says nothing about the login,
                       // which stays listed while the round goes on.
                       if (!token || !*token)
                           return recheckNext(logins, done);
                       const std::shared_ptr<const Forge> forge = m_client(**token);
                       // The lambda keeps `forge` alive until its answer, as the pointer made
                       // above ends with this callback.
                       forge->login(this, [this, forge, login, logins, done](Forge::Result<std::optional<QString>> answer) {
                           if (!answer && answer.error().kind == ClientError::Kind::unauthorized) {
                               forgetLogin(login);
                               setLoginProblem(u"GitHub no longer accepts "_qs + login +
                                               u" on this computer. Add it again."_qs);
                           }
                           // Runs after a rejection and after any other error too, so one bad
                           // login doesn't keep the rest from being checked.
                           recheckNext(logins, done);
                       });
                   });
}

#include "moc_auth_controller.cpp"
