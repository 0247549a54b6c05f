/*
 * Shows the account's sign-in as a fixed heading above one block of widgets, which is replaced
 * whenever SupabaseAuth reports a new phase or a change in isVerifying. The phase handler first
 * settles what follows from the step just taken, that is the kept e-mail and the requests for a
 * sync and for package reading, and then rebuilds. What has to outlast a block lives in members:
 * m_email is the address last submitted, and m_codeProblem tells why the last code check failed.
 * The input fields start afresh with each block.
 */
#include "settings/account_sign_in.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "screenkit/form_fields.h"
#include "settings/body_control.h"
#include "settings/copyable_snippet.h"
#include "settings/problem_box.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr qsizetype codeLength = 6;

QLineEdit* accountField(const QString& name, QLineEdit::EchoMode echo = QLineEdit::Normal)
{
    auto* field = new SettingsField;
    field->setObjectName(name);
    // The typed text stands clear of the field's edge.
    field->setTextMargins(6, 0, 6, 0);
    field->setEchoMode(echo);
    return field;
}

} // namespace

// The kind at this moment counts as already shown, so an account that is signed in when the
// section is made is not taken for a fresh sign-in.
AccountSignIn::AccountSignIn(SupabaseAuth& auth, AppWide& wide, SignedInView signedInView, QWidget* parent)
    : QWidget(parent), m_auth(auth), m_wide(wide), m_signedInView(std::move(signedInView)),
      m_shownKind(auth.phase().kind), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("account-sign-in"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addWidget(new SectionHeading(QStringLiteral("TAVRIN ACCOUNT")));
    connect(&m_auth, &SupabaseAuth::phaseChanged, this, [this] {
        using Kind = SupabaseAuth::Phase::Kind;
        const Kind kind = m_auth.phase().kind;
        // Both requests below depend on the step, not on the new kind alone. signingIn to signedIn
        // asks for a sync; signingIn to needsCode to signedIn asks for it once, at the second
        // step, and for the package read as well. Reaching signedIn from another kind asks for
        // neither.
        const Kind before = std::exchange(m_shownKind, kind);
        if (kind == Kind::signedIn || kind == Kind::needsCode)
            m_wide.setSyncEmail(m_email.isEmpty() ? m_auth.phase().email : m_email);
        if (kind == Kind::signedIn && (before == Kind::signingIn || before == Kind::needsCode))
            m_wide.askForSync();
        // After the second factor the account's packages may read what they
        // could not before.
        if (kind == Kind::signedIn && before == Kind::needsCode)
            m_wide.askForPackageRead();
        rebuild();
    });
    // The wording and the enabled state of the Continue button are set when the code block is
    // built, so a change in isVerifying needs a new block.
    connect(&m_auth, &SupabaseAuth::isVerifyingChanged, this, &AccountSignIn::rebuild);
    rebuild();
}

void AccountSignIn::rebuild()
{
    // A button of the old block may be the one that changed the phase.
    if (m_block) {
        // The old block lives on until the event loop deletes it, and would be seen above its
        // successor if it were not hidden first.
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
    case Kind::signedIn:
        // Called at each rebuild, and the widget it returns is deleted by the next one, so the
        // function has to make a new widget every time.
        return m_signedInView();
    }
    return nullptr;
}

QWidget* AccountSignIn::noBackendBlock()
{
    // join puts "=" and a line break between the names but nothing after the last, which gets its
    // "=" from the final append: names a, b and c give "a=", "b=" and "c=" on three lines.
    const QString keys = QStringList{DefaultsKeys::supabaseURL.toString(), DefaultsKeys::supabaseAnonKey.toString(),
                                     DefaultsKeys::tavrinSiteURL.toString()}
                             .join(QStringLiteral("=\n"))
                         + u'=';
    auto* snippet = new CopyableSnippet(keys);
    snippet->setObjectName(QStringLiteral("backend-keys"));
    return SettingsText::column(
        {SettingsText::note(QStringLiteral("No hosted backend is set for this copy of Tavrin, so there is no account "
                                           "to sign in to. No backend comes with it."),
                            StyledLabel::role(&Palette::ink2)),
         SettingsText::note(QStringLiteral("To use one of your own, set its address, its anonymous key and its site "
                                           "address under [General] in %1, then start Tavrin again:")
                                .arg(m_wide.defaults().filePath())),
         snippet},
        10);
}

QWidget* AccountSignIn::signInBlock(const std::optional<QString>& failure)
{
    // Asked for a failed sign-in as well as for a signed-out account, since both come through
    // here.
    if (!m_auth.config().isSet())
        return noBackendBlock();
    QLineEdit* email = accountField(QStringLiteral("email"));
    // The address last submitted wins, so a failed attempt comes back filled in; before any
    // attempt the stored sync address is offered, or an empty field.
    email->setText(m_email.isEmpty() ? m_wide.syncEmail().value_or(QString()) : m_email);
    QLineEdit* password = accountField(QStringLiteral("password"), QLineEdit::Password);
    AccentButton* signIn = SettingsText::accentButton(QStringLiteral("Sign in"), QStringLiteral("sign-in"));
    const auto start = [this, email, password] {
        // Return in the password field comes here as well as the button. The address is judged
        // without its outer spaces, but the password is taken exactly as typed.
        if (email->text().trimmed().isEmpty() || password->text().isEmpty())
            return;
        // Copied first because the field is emptied before the copy is handed on.
        const QString typed = password->text();
        password->clear();
        // Set ahead of signIn, as the phase handler and the next form both read it.
        m_email = email->text().trimmed();
        m_auth.signIn(m_email, typed);
    };
    connect(signIn, &AccentButton::clicked, this, start);
    connect(password, &QLineEdit::returnPressed, this, start);
    QList<QWidget*> parts{
        SettingsText::note(QStringLiteral("Your projects, tasks and everything you have read live on this computer. "
                                          "Signing in copies them to your Tavrin account so another computer can "
                                          "pick them up \u2014 and so a dead disk is an inconvenience rather than a "
                                          "loss.")),
        FormFields::labelled(QStringLiteral("E-MAIL"), email),
        FormFields::labelled(QStringLiteral("PASSWORD"), password),
    };
    if (failure)
        parts.append(new ProblemBox(*failure));
    parts.append(signIn);
    parts.append(SettingsText::note(QStringLiteral("The password is used once to get a session and is never stored. "
                                                   "What is kept is a refresh token, in the keyring, the same place "
                                                   "your GitHub token lives.")));
    return SettingsText::column(parts, 10);
}

QWidget* AccountSignIn::codeBlock()
{
    QLineEdit* code = accountField(QStringLiteral("code"));
    AccentButton* verify = SettingsText::accentButton(
        m_auth.isVerifying() ? QStringLiteral("Checking\u2026") : QStringLiteral("Continue"), QStringLiteral("verify"));
    // A new block starts with an empty field, so there is nothing to send yet.
    verify->setEnabled(false);
    // Made this early because the lambda below captures it; it joins the block only further down.
    ProblemBox* problem = m_codeProblem ? new ProblemBox(*m_codeProblem) : nullptr;
    // Only the code's six digits stay, whatever is typed or pasted around them;
    // the last code's problem stays until a digit of the next one.
    connect(code, &QLineEdit::textChanged, verify, [this, code, verify, problem](const QString& typed) {
        QString digits;
        for (const QChar c : typed)
            if (c.digitValue() >= 0 && digits.size() < codeLength)
                digits.append(c);
        // setText emits textChanged again, and that inner call finds the digits equal to the text
        // and so does not recurse further. Pasting "12 34-567" keeps "123456": the space and the
        // dash go, and the 7 comes after the sixth digit.
        if (digits != typed)
            code->setText(digits);
        verify->setEnabled(digits.size() == codeLength && !m_auth.isVerifying());
        if (problem && !digits.isEmpty()) {
            m_codeProblem.reset();
            // Hidden in place and not by a rebuild, which would throw away the field being typed
            // in.
            problem->hide();
        }
    });
    const auto check = [this, code] {
        // The button's enabled state does not cover Return in the field, so the same conditions
        // are tested again here. They also keep a second check from starting while one is running.
        if (m_auth.isVerifying() || code->text().size() != codeLength)
            return;
        // Cleared first, so that a rebuild during the check does not show the former problem
        // again.
        m_codeProblem.reset();
        m_auth.verifyCode(code->text(), this, [this](std::expected<void, SupabaseError> verified) {
            // Success needs nothing here, as the phase change brings the next block. A failure may
            // leave the phase as it was, so the problem is stored and the block rebuilt by hand,
            // with an empty field.
            if (!verified) {
                m_codeProblem = m_auth.explain(verified.error());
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
    if (problem)
        parts.append(problem);
    auto* signOut = new QuietButton(QStringLiteral("Sign out"), GSFont::small, std::nullopt);
    signOut->setObjectName(QStringLiteral("sign-out"));
    connect(signOut, &QuietButton::clicked, this, [this] {
        // Forgotten here so that the next account asked for a code does not open with this one's
        // problem.
        m_codeProblem.reset();
        m_auth.signOut();
    });
    parts.append(SettingsText::row({verify, signOut}, 12, Qt::AlignVCenter));
    parts.append(SettingsText::note(QStringLiteral("Nothing syncs until the code is in.")));
    QWidget* block = SettingsText::column(parts, 10);
    code->setFocus();
    return block;
}

#include "moc_account_sign_in.cpp"
