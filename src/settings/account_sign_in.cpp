#include "settings/account_sign_in.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "screenkit/form_fields.h"
#include "settings/body_control.h"
#include "settings/problem_box.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit* accountField(const QString& name, QLineEdit::EchoMode echo = QLineEdit::Normal)
{
    auto* field = new SettingsField;
    field->setObjectName(name);
    field->setEchoMode(echo);
    return field;
}

} // namespace

AccountSignIn::AccountSignIn(SupabaseAuth& auth, AppWide& wide, QWidget* parent)
    : QWidget(parent), m_auth(auth), m_wide(wide), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("account-sign-in"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addWidget(new SectionHeading(QStringLiteral("TAVRIN ACCOUNT")));
    connect(&m_auth, &SupabaseAuth::phaseChanged, this, [this] {
        if (m_auth.phase().kind == SupabaseAuth::Phase::Kind::signedIn)
            m_wide.setSyncEmail(m_auth.phase().email);
        rebuild();
    });
    connect(&m_auth, &SupabaseAuth::isVerifyingChanged, this, &AccountSignIn::rebuild);
    rebuild();
}

void AccountSignIn::rebuild()
{
    // A button of the old block may be the one that changed the phase.
    if (m_block) {
        m_block->hide();
        m_block->deleteLater();
    }
    m_block = phaseBlock();
    m_column->addWidget(m_block);
}

QWidget* AccountSignIn::phaseBlock()
{
    using Kind = SupabaseAuth::Phase::Kind;
    const SupabaseAuth::Phase& phase = m_auth.phase();
    switch (phase.kind) {
    case Kind::signedOut:
        return signInBlock(std::nullopt);
    case Kind::failed:
        return signInBlock(phase.message);
    case Kind::signingIn:
        return SettingsText::note(QStringLiteral("Signing in\u2026"), StyledLabel::role(&Palette::ink2));
    case Kind::needsCode:
        return codeBlock();
    case Kind::signedIn: {
        auto* signOut = new QuietButton(QStringLiteral("Sign out"), GSFont::small, std::nullopt);
        signOut->setObjectName(QStringLiteral("sign-out"));
        connect(signOut, &QuietButton::clicked, &m_auth, &SupabaseAuth::signOut);
        return SettingsText::column(
            {SettingsText::note(QStringLiteral("Signed in as %1.").arg(phase.email.value_or(QStringLiteral("you"))),
                                StyledLabel::role(&Palette::ink)),
             signOut},
            10);
    }
    }
    return nullptr;
}

QWidget* AccountSignIn::signInBlock(const std::optional<QString>& failure)
{
    QLineEdit* email = accountField(QStringLiteral("email"));
    email->setText(m_email.isEmpty() ? m_wide.syncEmail().value_or(QString()) : m_email);
    QLineEdit* password = accountField(QStringLiteral("password"), QLineEdit::Password);
    AccentButton* signIn = SettingsText::accentButton(QStringLiteral("Sign in"), QStringLiteral("sign-in"));
    const auto start = [this, email, password] {
        if (email->text().trimmed().isEmpty() || password->text().isEmpty())
            return;
        const QString typed = password->text();
        password->clear();
        m_email = email->text().trimmed();
        m_auth.signIn(m_email, typed);
    };
    connect(signIn, &AccentButton::clicked, this, start);
    connect(password, &QLineEdit::returnPressed, this, start);
    QList<QWidget*> parts{
        SettingsText::note(QStringLiteral("Signs this computer in to your Tavrin account, which keeps the stack's "
                                          "packages and the accounts its scanner reads with.")),
        FormFields::labelled(QStringLiteral("E-MAIL"), email),
        FormFields::labelled(QStringLiteral("PASSWORD"), password),
    };
    if (failure)
        parts.append(new ProblemBox(*failure));
    parts.append(signIn);
    return SettingsText::column(parts, 10);
}

QWidget* AccountSignIn::codeBlock()
{
    QLineEdit* code = accountField(QStringLiteral("code"));
    AccentButton* verify = SettingsText::accentButton(QStringLiteral("Verify"), QStringLiteral("verify"));
    verify->setEnabled(!m_auth.isVerifying());
    const auto check = [this, code] {
        if (m_auth.isVerifying())
            return;
        m_codeProblem.reset();
        m_auth.verifyCode(code->text(), this, [this](std::expected<void, SupabaseError> verified) {
            if (!verified) {
                m_codeProblem = verified.error().errorDescription();
                rebuild();
            }
        });
    };
    connect(verify, &AccentButton::clicked, this, check);
    connect(code, &QLineEdit::returnPressed, this, check);
    QList<QWidget*> parts{
        SettingsText::note(QStringLiteral("%1 has a second factor. Type the code your authenticator app shows now.")
                               .arg(m_auth.phase().email.value_or(QStringLiteral("The account")))),
        FormFields::labelled(QStringLiteral("CODE"), code),
    };
    if (m_codeProblem)
        parts.append(new ProblemBox(*m_codeProblem));
    parts.append(verify);
    QWidget* block = SettingsText::column(parts, 10);
    code->setFocus();
    return block;
}
