#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class AppWide;
class SupabaseAuth;
class QVBoxLayout;

// The hosted account's sign-in on the Account page: e-mail and password, then
// the code of the account's second factor when it has one, and once signed in
// the account with Sign out. The session lives in SupabaseAuth; the password
// is handed on and never kept.
class AccountSignIn : public QWidget {
    Q_OBJECT
public:
    AccountSignIn(SupabaseAuth& auth, AppWide& wide, QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* phaseBlock();
    QWidget* signInBlock(const std::optional<QString>& failure);
    QWidget* codeBlock();

    SupabaseAuth& m_auth;
    AppWide& m_wide;
    // The e-mail last tried, kept for the next try.
    QString m_email;
    // The last code that did not work, shown until the next try.
    std::optional<QString> m_codeProblem;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_block;
};
