#include "stackview/account_add.h"

#include <QPointer>

namespace {

// The signed-in user's id, when it is a UUID in its 36-character text form.
std::optional<QUuid> signedInUser(const std::optional<QString>& text)
{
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
    const std::optional<QUuid> user = signedInUser(m_environment.auth->userID());
    if (!user) {
        m_failure = signInFirst;
        Q_EMIT changed();
        return;
    }
    m_working = true;
    Q_EMIT changed();
    const QPointer<AccountAdd> self(this);
    write(TavrinClient(*m_environment.auth, *m_environment.transport), *user, m_environment.auth,
          [self, refresh = m_environment.actions.refresh, dismiss = m_onDismiss,
           duplicate](std::expected<void, SupabaseError> written) {
              const bool closes = written || (duplicate == Duplicate::closes && written.error().isDuplicate());
              if (closes) {
                  refresh();
                  dismiss();
              }
              if (!self)
                  return;
              if (!closes)
                  self->m_failure = written.error().errorDescription();
              self->m_working = false;
              Q_EMIT self->changed();
          });
}
