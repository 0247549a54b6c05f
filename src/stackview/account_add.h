#pragma once

#include "account/tavrin_client.h"
#include "stackview/account_environment.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

// One row a sheet adds to the account for the signed-in user: at most one at
// a time, nothing sent without a signed-in user, and on success the stack
// read again and the sheet closed. The write belongs to the session rather
// than the sheet: closed early, the sheet is still refreshed and dismissed
// once the write succeeds. Use on the interface thread.
class AccountAdd : public QObject {
    Q_OBJECT
public:
    using Write = std::function<void(const TavrinClient&, const QUuid& user, const QObject* context,
                                     TavrinClient::Done<void> done)>;
    // Whether a row the account already holds closes the sheet as a success.
    enum class Duplicate { closes, fails };

    static inline const QString signInFirst = QStringLiteral("Sign in under Settings → Account first.");

    AccountAdd(AccountEnvironment environment, std::function<void()> onDismiss, QObject* parent = nullptr);

    bool working() const { return m_working; }
    // The message of the last failed add; a new add keeps it until it fails too.
    const std::optional<QString>& failure() const { return m_failure; }

    void start(const Write& write, Duplicate duplicate);

Q_SIGNALS:
    void changed();

private:
    static void send(const QPointer<AccountAdd>& self, const AccountEnvironment& environment,
                     const std::function<void()>& dismiss, const Write& write, const QUuid& user, Duplicate duplicate);

    AccountEnvironment m_environment;
    std::function<void()> m_onDismiss;
    bool m_working = false;
    std::optional<QString> m_failure;
};
