/*
 * Builds one block per forge, then the browser sign-out line and the notification warning, in a
 * single column. A sign-in's callback moves the fresh grant from the forge's controller to the
 * scanner block beneath it. The two lower rows change later, from answers that arrive through
 * callbacks: showEvent() asks whether notifications are off, and signOutOfSites() waits for the
 * web engine. ForgeAuth is captured by reference in the sign-in callbacks, so it must outlive
 * them.
 */
#include "settings/connections_section.h"

#include "app/app_wide.h"
#include "forge/forge_app.h"
#include "forge/forge_auth.h"
#include "platform/notification_settings.h"
#include "platform/notifier.h"
#include "settings/forge_page.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "settings/tavrin_accounts_block.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "web/link_policy.h"
#include "web/web_engine.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

// The runsAsRoot parameter is moved into the member, so the body must read m_runsAsRoot; the
// parameter may be empty by then.
ConnectionsSection::ConnectionsSection(ForgeAuth& auth, AppWide& wide, WebEngine::RootCheck runsAsRoot,
                                       AccountSection::Opener open, QWidget* parent)
    : QWidget(parent), m_runsAsRoot(std::move(runsAsRoot))
{
    setObjectName(QStringLiteral("connections-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    // The order of this list is the order of the blocks on screen. Both accessors dereference what
    // the hashes hold without a check, so a provider left out here would make signIn() and
    // scannerAccounts() dereference null.
    for (const Provider provider : {Provider::github, Provider::gitlab}) {
        auto* block = new QWidget;
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(14);
        blockColumn->addWidget(new SectionHeading(forgeDisplayName(provider).toUpper()));
        // Created before the sign-in, though it is shown below it, because the sign-in's callback
        // captures this pointer.
        auto* scanner = new TavrinAccountsBlock(provider, auth, wide.account(),
                                                 ForgePage::webAddress(wide.defaults(), Provider::github),
                                                 m_runsAsRoot);
        auto* signIn = new AccountSection(
            auth, provider, wide,
            [&auth, provider, scanner] {
                // Taking the grant can yield nothing, and then the scanner block is left as it is.
                if (const std::optional<AuthController::Grant> grant = auth.controller(provider).takeFreshGrant())
                    scanner->takeGrant(*grant);
            },
            open);
        blockColumn->addWidget(signIn);
        blockColumn->addWidget(scanner);
        m_signIns.insert(provider, signIn);
        m_scanners.insert(provider, scanner);
        column->addWidget(block);
        column->addWidget(new Hairline(Qt::Horizontal));
    }
    column->addWidget(SettingsText::note(QStringLiteral(
        "One app per provider, Tavrin's. The token in the keyring is this computer acting as you through it \u2014 "
        "reading and, when you say so, merging. What Tavrin holds is what its scanner reads with. Disconnecting one "
        "leaves the other.")));
    column->addWidget(new Hairline(Qt::Horizontal));

    m_browserLine = SettingsText::note(QStringLiteral(
        "Tavrin's browser stays signed in to GitHub, GitLab and Vercel, and to no other site."));
    m_browserLine->setObjectName(QStringLiteral("browser-sign-ins"));
    m_signOut = new QuietButton(QStringLiteral("Sign out of them"), GSFont::small, LookScope::of(this).palette.danger);
    m_signOut->setObjectName(QStringLiteral("sign-out-of-sites"));
    connect(m_signOut, &QuietButton::clicked, this, &ConnectionsSection::signOutOfSites);
    column->addWidget(SettingsText::row({m_browserLine, m_signOut}, 12, Qt::AlignTop, m_browserLine));

    m_notificationsRule = new Hairline(Qt::Horizontal);
    column->addWidget(m_notificationsRule);
    auto* notificationsOff = SettingsText::note(
        QStringLiteral("Notifications are off for Tavrin, so deploys finishing, services going down and agents "
                       "asking for you go unsaid."),
        StyledLabel::fixed(QColor(232, 160, 32)));
    notificationsOff->setObjectName(QStringLiteral("notifications-off"));
    // The warning text is in the row in any case; the button joins it when there is a settings
    // page to open.
    QList<QWidget*> parts{notificationsOff};
    // Where the desktop has no page of notification settings there is
    // nowhere to turn them on from here.
    if (NotificationSettings::find()) {
        auto* turnOn = new QuietButton(QStringLiteral("Turn on"), GSFont::small, std::nullopt);
        turnOn->setObjectName(QStringLiteral("turn-on-notifications"));
        connect(turnOn, &QuietButton::clicked, this, [] { NotificationSettings::open(); });
        parts.append(turnOn);
    }
    m_notificationsRow = SettingsText::row(parts, 12, Qt::AlignTop, notificationsOff);
    column->addWidget(m_notificationsRow);
    // Both start hidden, so no warning shows before the notifier has answered. The rule is hidden
    // with the row, or a stray line would end the section.
    m_notificationsRule->hide();
    m_notificationsRow->hide();
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored, and do not ask again. The answer sets the rule and the row together, so a warning
// shown earlier goes away once notifications are back on.
void ConnectionsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked again each time the section shows: the user may have turned them
    // on meanwhile.
    if (!event->spontaneous())
        Notifier::shared().askIfOff(this, [this](bool off) {
            m_notificationsRule->setVisible(off);
            m_notificationsRow->setVisible(off);
        });
}

// Clears the kept sign-ins of the hosts LinkPolicy lists. A refusal returns early with its reason
// in the line and leaves the button enabled, so the user can press again.
void ConnectionsSection::signOutOfSites()
{
    // Where the engine may not start there is no store to clear: the line
    // says why instead of claiming a sign-out.
    if (const std::optional<QString> why = WebEngine::refusal(m_runsAsRoot)) {
        m_browserLine->setText(*why);
        return;
    }
    // The button stays live until the engine is done, so a second press only
    // asks again.
    WebEngine::forgetSites(m_runsAsRoot, LinkPolicy::signedInHosts(), [section = QPointer(this)] {
        if (!section)
            return;
        section->m_browserLine->setText(
            QStringLiteral("Signed out of GitHub, GitLab and Vercel in Tavrin's browser."));
        // Disabled here rather than at the press, so the button goes dead together with the
        // message that the sign-out is done. Nothing in this class enables it again.
        section->m_signOut->setEnabled(false);
    });
}

#include "moc_connections_section.cpp"
