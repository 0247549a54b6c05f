/*
 * Runs one account write at a time: it obtains a token from the session, requires a known user,
 * hands the write a client and reports the end through changed(). The callbacks own copies of the
 * environment and the dismiss function but hold the object by a QPointer, so a write can outlive
 * it and its state is touched only while it exists. The working flag goes up before the token
 * request and comes down on the path that ends the add, after the failure is set.
 */
#include "stackview/account_add.h"

#include <QPointer>

namespace {

// The signed-in user's id, when it is a UUID in its 36-character text form.
std::optional<QUuid> signedInUser(const std::optional<QString>& text)
{
    // The length test turns away other spellings that fromString accepts, such as the 38-character
    // form in braces. Text of the right length that does not parse gives a null id and so no user.
    if (!text || text->size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*text);
    return id.isNull() ? std::nullopt : std::optional(id);
}

} // namespace

AccountAdd::AccountAdd(AccountEnvironment environment, std::function<void()> onDismiss, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_onDismiss(std::move(onDismiss))
{
}

void AccountAdd::start(const Write& write, Duplicate duplicate)
{
    if (m_working)
        return;
    m_working = true;
    Q_EMIT changed();
    // A session restored from the keychain learns its user with its first
    // token: one is asked for before anyone is told to sign in.
    const QPointer<AccountAdd> self(this);
    m_environment.auth->bearerToken(
        m_environment.auth,
        [self, environment = m_environment, dismiss = m_onDismiss, write,
         duplicate](std::expected<QString, SupabaseError> token) {
            // The user is read here rather than before the request, because the id may become
            // known only with the token.
            const std::optional<QUuid> user = signedInUser(environment.auth->userID());
            if (token && user)
                return send(self, environment, dismiss, write, *user, duplicate);
            if (!self)
                return;
            // The token's error may be read only when there is no token, so a token without a
            // usable user id goes straight to the sign-in message.
            self->m_failure = !token && token.error().kind != SupabaseError::Kind::notSignedIn
                                  ? environment.problem(token.error())
                                  : signInFirst;
            self->m_working = false;
            Q_EMIT self->changed();
        });
}

void AccountAdd::send(const QPointer<AccountAdd>& self, const AccountEnvironment& environment,
                      const std::function<void()>& dismiss, const Write& write, const QUuid& user, Duplicate duplicate)
{
    write(TavrinClient(*environment.auth, *environment.transport), user, environment.auth,
          [self, environment, dismiss, duplicate](std::expected<void, SupabaseError> written) {
              const bool closes = written || (duplicate == Duplicate::closes && written.error().isDuplicate());
              if (closes) {
                  environment.actions.refresh();
                  dismiss();
              }
              // Tested after dismiss(), which may have taken this object down with its sheet.
              if (!self)
                  return;
              if (!closes)
                  self->m_failure = environment.problem(written.error());
              self->m_working = false;
              Q_EMIT self->changed();
          });
}

#include "moc_account_add.cpp"
