#pragma once

#include "account/supabase_auth.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppWide;
class QVBoxLayout;

// The hosted account's sign-in on the Account page: e-mail and password, then
// the code of the account's second factor when it has one, and once signed in
// the view its maker gives. The session lives in SupabaseAuth; the password
// is handed on and never kept. A sign-in made here asks for a sync at once.
class AccountSignIn : public QWidget {
    Q_OBJECT
public:
    using SignedInView = std::function<QWidget*()>;

    AccountSignIn(SupabaseAuth& auth, AppWide& wide, SignedInView signedInView, QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* phaseBlock();
    QWidget* signInBlock(const std::optional<QString>& failure);
    // Said before anything is typed: a build with no backend set has nowhere
    // to sign in to.
    QWidget* noBackendBlock();
    QWidget* codeBlock();

    SupabaseAuth& m_auth;
    AppWide& m_wide;
    SignedInView m_signedInView;
    // The phase last shown, to tell a sign-in made here from a session that
    // was already open.
    SupabaseAuth::Phase::Kind m_shownKind;
    // The e-mail last tried, kept for the next try.
    QString m_email;
    // The last code that did not work, shown until the next try.
    std::optional<QString> m_codeProblem;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_block;
};
