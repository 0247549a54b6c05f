/*
 * Shows one forge's sign-in as a single block of widgets that is thrown away and built again at
 * each change of the controller. The controller's changed signal runs followPhase, which compares
 * the new phase with the one last shown, reports a completed sign-in and calls rebuild; rebuild
 * swaps in what phaseBlock makes for the present phase. The buttons act on the controller and
 * leave the redrawing to that signal, save copyAndOpen, which rebuilds by itself when it refuses
 * an address. m_refusedOpen carries the refusal across rebuilds until the wait for approval ends.
 */
#include "settings/account_section.h"

#include "app/app_wide.h"
#include "forge/forge_app.h"
#include "forge/forge_auth.h"
#include "platform/defaults.h"
#include "settings/forge_page.h"
#include "settings/problem_box.h"
#include "settings/settings_text.h"
#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const GSFont codeFont = GSFontStyles::monoStyle(30, GSFont::TextStyle::largeTitle, 0.12);
const GSFont statusFont = GSFont::body;

// The code to type, large, on a sunken band across the section.
class CodeBox : public KitWidget {
public:
    // The 18 pixels above and below the text are what make the painted band taller than the code.
    // No side margins are needed, as the label spans the width and centres its text.
    explicit CodeBox(const QString& code)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 18, 0, 18);
        auto* text = new StyledLabel(code, codeFont, StyledLabel::role(&Palette::accent));
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(QStringLiteral("user-code"));
        column->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, rect(), 8, look().palette.sunk);
    }
};

QuietButton* quiet(const QString& title, const QString& name, std::optional<QColor> hover = std::nullopt)
{
    auto* button = new QuietButton(title, GSFont::small, hover);
    button->setObjectName(name);
    return button;
}

// The stretch takes the spare width, so `trailing` ends up at the right edge; when it is null the
// row is just the dot and the text. The row has no parent until the caller puts it in a layout.
QWidget* statusRow(const QString& text, QWidget* trailing = nullptr)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new ColourDot(6, StyledLabel::role(&Palette::accent)));
    layout->addWidget(new StyledLabel(text, statusFont, StyledLabel::role(&Palette::ink)));
    layout->addStretch(1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

} // namespace

// m_shownPhase starts as the controller's phase at this moment, so a section made for a forge that
// is already Connected does not take that for a sign-in just completed. An empty `open` falls back
// to the desktop's own way of opening a URL.
AccountSection::AccountSection(ForgeAuth& auth, Provider provider, AppWide& wide, std::function<void()> onConnected,
                               Opener open, QWidget* parent)
    : QWidget(parent), m_auth(auth), m_provider(provider), m_wide(wide), m_onConnected(std::move(onConnected)),
      m_open(open ? std::move(open) : Opener([](const QUrl& url) { QDesktopServices::openUrl(url); })),
      m_shownPhase(auth.controller(provider).phase()), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("account-section-") + rawText(provider));
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&controller(), &AuthController::changed, this, &AccountSection::followPhase);
    // The signal reports later changes only, so the first block has to be built here.
    rebuild();
}

AuthController& AccountSection::controller() const
{
    return m_auth.controller(m_provider);
}

void AccountSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Whether the saved token, then each further login, still works.
    controller().recheckSavedToken([section = QPointer(this)] {
        // The QPointer turns null if the section is destroyed before the answer comes. The further
        // logins are checked only after the saved token's check has called back, and this happens
        // at each show, not just the first.
        if (section)
            section->controller().recheckOtherLogins();
    });
}

void AccountSection::followPhase()
{
    const AuthController::Phase phase = controller().phase();
    // The shown phase is replaced at once and the former one kept in `old`, because the tests
    // below are about the step between the two and not about the new phase alone.
    const AuthController::Phase old = std::exchange(m_shownPhase, phase);
    // changed may also arrive while the phase stays equal; the test against `old` keeps such a
    // signal from storing the login again or calling m_onConnected again.
    if (const auto* connected = std::get_if<AuthController::Connected>(&phase); connected && old != phase) {
        if (m_provider == Provider::github && connected->login)
            m_wide.setGithubLogin(connected->login);
        // Going from SavingToken to Connected is a sign-in that has just completed, and calls
        // back. Going from ReadingToken to Connected is a sign-in found in the keyring, and does
        // not.
        if (std::holds_alternative<AuthController::SavingToken>(old) && m_onConnected)
            m_onConnected();
    }
    // The refusal belongs to one wait for approval. Left set, it would show its warning under the
    // next code before anyone had tried to open the page.
    if (!std::holds_alternative<AuthController::AwaitingAuthorization>(phase))
        m_refusedOpen = false;
    // Runs even when the phase is unchanged, since the blocks also show values kept outside it,
    // such as otherLogins, loginProblem and addingLogin.
    rebuild();
}

void AccountSection::rebuild()
{
    // A button of the old block may be the one that changed the phase.
    if (m_block) {
        // deleteLater leaves the old block alive until the event loop runs again, so that a button
        // can finish its own click. Hiding it keeps it from showing together with the new block
        // until then.
        m_block->hide();
        m_block->deleteLater();
    }
    m_block = phaseBlock();
    m_column->addWidget(m_block);
}

QWidget* AccountSection::phaseBlock()
{
    AuthController& auth = controller();
    const QString name = forgeDisplayName(m_provider);
    const auto note = [](const QString& text, QColor Palette::*colour) {
        return SettingsText::note(text, StyledLabel::role(colour));
    };
    // The lambda is compiled once for each phase type, and `if constexpr` drops the branches of
    // the others, so a member such as phase.verification is only looked for where it exists. The
    // return type is spelled out because the branches return pointers to different widget classes.
    return std::visit(
        [&](const auto& phase) -> QWidget* {
            using Phase = std::decay_t<decltype(phase)>;
            if constexpr (std::is_same_v<Phase, AuthController::ReadingToken>) {
                return note(QStringLiteral("Reading the %1 sign-in from the keyring\u2026").arg(name), &Palette::ink2);
            } else if constexpr (std::is_same_v<Phase, AuthController::Disconnected>) {
                AccentButton* connectButton =
                    SettingsText::accentButton(QStringLiteral("Connect"), QStringLiteral("connect"));
                connect(connectButton, &AccentButton::clicked, &auth, &AuthController::beginSignIn);
                return SettingsText::column({note(ForgePage::explanation(m_provider), &Palette::dim), connectButton},
                                            12);
            } else if constexpr (std::is_same_v<Phase, AuthController::RequestingCode>) {
                return note(QStringLiteral("Asking %1 for a code\u2026").arg(name), &Palette::ink2);
            } else if constexpr (std::is_same_v<Phase, AuthController::AwaitingAuthorization>) {
                return waitingBlock(phase.verification);
            } else if constexpr (std::is_same_v<Phase, AuthController::SavingToken>) {
                return note(QStringLiteral("Approved. Putting the token in the keyring\u2026"), &Palette::ink2);
            } else if constexpr (std::is_same_v<Phase, AuthController::Connected>) {
                return connectedBlock(phase.login);
            } else {
                // Takes whatever phase type the branches above leave over. A type newly added to
                // the variant would land here too, and compile only if it has a `text` that
                // ProblemBox accepts.
                AccentButton* again =
                    SettingsText::accentButton(QStringLiteral("Try again"), QStringLiteral("try-again"));
                connect(again, &AccentButton::clicked, &auth, &AuthController::beginSignIn);
                return SettingsText::column({new ProblemBox(phase.text), again}, 12);
            }
        },
        auth.phase());
}

QWidget* AccountSection::waitingBlock(const DeviceFlow::Verification& verification)
{
    AuthController& auth = controller();
    const QString name = forgeDisplayName(m_provider);
    const QUrl web = ForgePage::webAddress(m_wide.defaults(), m_provider);
    auto* code = new CodeBox(verification.userCode);
    auto* typeAt = SettingsText::note(ForgePage::typeItAt(verification.verificationURL, web));
    auto* waiting = SettingsText::note(auth.addingLogin()
                                           ? QStringLiteral("In your browser, sign in to GitHub as the other account, "
                                                            "then enter this code.")
                                           : QStringLiteral("Waiting for you to approve it in the browser."),
                                       StyledLabel::role(&Palette::ink2));
    AccentButton* open = SettingsText::accentButton(QStringLiteral("Copy the code and open %1").arg(name),
                                                    QStringLiteral("copy-and-open"));
    // The lambda keeps its own copy of the verification, as the reference passed in is only good
    // for this call while the button can be pressed much later.
    connect(open, &AccentButton::clicked, this, [this, verification] { copyAndOpen(verification); });
    QuietButton* cancel = quiet(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QuietButton::clicked, &auth, &AuthController::cancelSignIn);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(open);
    row->addWidget(cancel);
    row->addStretch(1);

    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* codeAndPlace = new QVBoxLayout;
    codeAndPlace->setSpacing(8);
    codeAndPlace->addWidget(code);
    codeAndPlace->addWidget(typeAt);
    layout->addLayout(codeAndPlace);
    layout->addWidget(waiting);
    // True only after copyAndOpen has refused, so the code is already on the clipboard when this
    // says so.
    if (m_refusedOpen) {
        layout->addWidget(SettingsText::note(
            QStringLiteral("The code is copied. %1 sent an address that is not its own https page, so Tavrin left it "
                           "closed: type the address above into your browser.")
                .arg(name),
            StyledLabel::role(&Palette::danger)));
    }
    layout->addWidget(buttons);
    return block;
}

void AccountSection::copyAndOpen(const DeviceFlow::Verification& verification)
{
    // Copied before the address is judged, so the code can be pasted even when the page is not
    // opened.
    QGuiApplication::clipboard()->setText(verification.userCode);
    if (ForgePage::mayOpen(verification.verificationURL, ForgePage::webAddress(m_wide.defaults(), m_provider))) {
        m_open(verification.verificationURL);
        return;
    }
    m_refusedOpen = true;
    // Replaces the block whose button is still in its click. `verification` refers to the copy
    // held by that button's lambda, which lasts through this call because rebuild only schedules
    // the deletion.
    rebuild();
}

QWidget* AccountSection::connectedBlock(const std::optional<QString>& login)
{
    AuthController& auth = controller();
    const QString name = forgeDisplayName(m_provider);
    std::optional<QString> shown = login;
    // Connected may come without a login. For GitHub the name kept in AppWide stands in for it;
    // for another provider, or when the name is empty too, the status is a plain "Connected."
    if (!shown && m_provider == Provider::github)
        shown = m_wide.githubLogin();
    const QString status =
        shown && !shown->isEmpty() ? QStringLiteral("Connected as %1.").arg(*shown) : QStringLiteral("Connected.");
    QuietButton* disconnect =
        quiet(QStringLiteral("Disconnect"), QStringLiteral("disconnect"), LookScope::of(this).palette.danger);
    connect(disconnect, &QuietButton::clicked, this, [this] {
        controller().disconnect();
        // The phase is read again after disconnect(): the kept name is forgotten only if the
        // controller has left Connected, and stays if it still is.
        if (m_provider == Provider::github && !std::holds_alternative<AuthController::Connected>(controller().phase()))
            m_wide.setGithubLogin(std::nullopt);
    });
    QList<QWidget*> parts{
        statusRow(status),
        SettingsText::note(QStringLiteral("This computer, as you. The token is in the keyring; the bench reads from %1 "
                                          "and writes nothing until you merge something yourself.")
                               .arg(name)),
        disconnect,
    };
    if (m_provider == Provider::github) {
        QList<QWidget*> extras;
        for (const QString& other : auth.otherLogins()) {
            QuietButton* drop = quiet(QStringLiteral("Disconnect"), QStringLiteral("disconnect-") + other,
                                      LookScope::of(this).palette.danger);
            // `other` is copied because the loop's reference ends with its pass. `auth` is itself
            // a reference, so capturing it by reference binds the lambda to the controller and not
            // to this function's local name.
            connect(drop, &QuietButton::clicked, &auth, [&auth, other] { auth.disconnectLogin(other); });
            extras.append(statusRow(QStringLiteral("Also connected as %1.").arg(other), drop));
        }
        auto* add = new OutlineButton(QStringLiteral("Add another GitHub login"), GSFont::buttonSmall, 12, 6, 5);
        add->setObjectName(QStringLiteral("add-login"));
        connect(add, &OutlineButton::clicked, this, [this] {
            // Both values are set before the sign-in begins: waitingBlock picks its wording by
            // addingLogin, and a problem left by an earlier attempt would otherwise appear again
            // once the connected block is back.
            controller().setAddingLogin(true);
            controller().setLoginProblem(std::nullopt);
            controller().beginSignIn();
        });
        extras.append(add);
        // A further login's problem is shown inside the connected block, next to the button that
        // tries again, because the main login still stands.
        if (auth.loginProblem())
            extras.append(new ProblemBox(*auth.loginProblem()));
        parts.append(SettingsText::column(extras, 8));
    }
    return SettingsText::column(parts, 10);
}

#include "moc_account_section.cpp"
