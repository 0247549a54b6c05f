#include "settings/tavrin_accounts_block.h"

#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "forge/forge_app.h"
#include "forge/forge_auth.h"
#include "platform/step_recipe.h"
#include "settings/settings_text.h"
#include "stack/stack_color.h"
#include "ui/busy_spinner.h"
#include "ui/colour_dot.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "web/install_address.h"
#include "web/tavrin_web_sheet.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString noAddressWords = QStringLiteral("Tavrin did not say where to install it.");
const QString notInstalledWords =
    QStringLiteral("Tavrin is not installed on any GitHub account, and Tavrin did not say where to install it.");
const QString stillNoInstallationWords = QStringLiteral(
    "GitHub still reports no installation this connection can see. If Tavrin is installed, disconnect GitHub above "
    "and connect again \u2014 the saved token may have expired, or come from another copy of the app.");

TavrinLinkedAccount::Provider linkedProvider(Provider provider)
{
    switch (provider) {
    case Provider::github:
        return TavrinLinkedAccount::Provider::github;
    case Provider::gitlab:
        return TavrinLinkedAccount::Provider::gitlab;
    }
    return TavrinLinkedAccount::Provider::github;
}

QString footnote(Provider provider)
{
    switch (provider) {
    case Provider::github:
        return QStringLiteral("Installed per account, and each installation sees only the repositories that account "
                              "owns \u2014 an organization's need Tavrin installed on the organization itself. The "
                              "logins above reach the repositories Tavrin is installed on, as far as each account "
                              "can.");
    case Provider::gitlab:
        return QStringLiteral("Tavrin holds the grant and refreshes it; this computer borrows a fresh token when it "
                              "reads.");
    }
    return {};
}

} // namespace

TavrinAccountsBlock::TavrinAccountsBlock(Provider provider, ForgeAuth& forges, SupabaseAuth* account,
                                           QUrl githubWeb, WebEngine::RootCheck runsAsRoot, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_forges(forges), m_account(account), m_githubWeb(std::move(githubWeb)),
      m_runsAsRoot(std::move(runsAsRoot)),
      m_dot(new ColourDot(6, [](const Look& look) { return look.palette.rule; })),
      m_header(new StyledLabel(QString(), GSFont::body, StyledLabel::role(&Palette::ink))), m_spinner(new BusySpinner),
      m_signedInPart(new QWidget), m_rows(new QVBoxLayout),
      m_add(new OutlineButton(QStringLiteral("Add an organization or account"), GSFont::buttonSmall, 12, 6, 5)),
      m_problemLine(SettingsText::note({}, StyledLabel::role(&Palette::danger))),
      m_signedOut(SettingsText::note(QStringLiteral("Sign in under Account first.")))
{
    setObjectName(QStringLiteral("scanner-accounts-") + rawText(provider));
    m_header->setObjectName(QStringLiteral("scanner-header"));
    m_header->setWrapping(0);
    m_add->setObjectName(QStringLiteral("add-installation"));
    m_problemLine->setObjectName(QStringLiteral("scanner-problem"));
    connect(m_add, &OutlineButton::clicked, this, &TavrinAccountsBlock::addInstallation);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_header, 1);
    headerRow->addWidget(m_spinner, 0, Qt::AlignVCenter);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    auto* rows = new QWidget;
    rows->setLayout(m_rows);
    auto* part = new QVBoxLayout(m_signedInPart);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(8);
    part->addWidget(rows);
    part->addWidget(SettingsText::note(footnote(provider)));
    part->addWidget(m_add, 0, Qt::AlignLeft);
    part->addWidget(m_problemLine);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(header);
    column->addWidget(m_signedInPart);
    column->addWidget(m_signedOut);

    if (m_account)
        connect(m_account, &SupabaseAuth::phaseChanged, this, &TavrinAccountsBlock::followSignIn);
    // The add button shows only while this computer holds a GitHub token.
    connect(&m_forges, &ForgeAuth::changed, this, &TavrinAccountsBlock::refresh);
    refresh();
}

TavrinAccountsBlock::~TavrinAccountsBlock()
{
    delete m_sheetWindow.data();
}

TavrinWebSheet* TavrinAccountsBlock::installSheet() const
{
    return m_sheet;
}

void TavrinAccountsBlock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_readSignedIn != signedIn()) {
        m_readSignedIn = signedIn();
        loadAccounts();
    }
}

bool TavrinAccountsBlock::signedIn() const
{
    return m_account && m_account->phase().kind == SupabaseAuth::Phase::Kind::signedIn;
}

TavrinClient TavrinAccountsBlock::client() const
{
    return TavrinClient(*m_account, m_account->transport());
}

QList<TavrinLinkedAccount> TavrinAccountsBlock::shownAccounts() const
{
    QList<TavrinLinkedAccount> shown;
    for (const TavrinLinkedAccount& account : m_accounts)
        if (account.provider == linkedProvider(m_provider))
            shown.append(account);
    return shown;
}

void TavrinAccountsBlock::savedGitHubToken(std::function<void(std::optional<QString>)> then)
{
    m_forges.tokens().lookup(
        TokenStore::accessTokenAccount(Provider::github), this,
        [then = std::move(then)](const TokenStore::Lookup& token) { then(token ? *token : std::nullopt); });
}

bool TavrinAccountsBlock::isAccountSite(const QUrl& url) const
{
    const std::optional<QUrl> site = m_account ? m_account->config().siteURL : std::nullopt;
    return url.host() == (site ? site->host() : QString());
}

std::optional<QUrl> TavrinAccountsBlock::installAddress(const std::optional<QString>& slug) const
{
    return slug ? InstallAddress::onGitHub(m_githubWeb, *slug) : std::nullopt;
}

void TavrinAccountsBlock::followSignIn()
{
    // Each flip reads the list anew; a block not shown reads when it is.
    if (isVisible() && m_readSignedIn != signedIn()) {
        m_readSignedIn = signedIn();
        loadAccounts();
    }
    refresh();
}

void TavrinAccountsBlock::loadAccounts(std::function<void()> then)
{
    const auto finish = [then] {
        if (then)
            then();
    };
    if (!signedIn())
        return finish();
    client().linkedAccounts(this, [this, finish](std::expected<QList<TavrinLinkedAccount>, SupabaseError> read) {
        // A failed read leaves the list as it was.
        if (read)
            m_accounts = std::move(*read);
        else
            m_problem = m_account->explain(read.error());
        refresh();
        finish();
    });
}

void TavrinAccountsBlock::takeGrant(const AuthController::Grant& grant)
{
    handOver(grant.token, grant.refresh, Install::notOffered);
}

void TavrinAccountsBlock::handOver(const QString& token, const std::optional<QString>& refresh, Install install)
{
    if (!signedIn())
        return;
    m_problem.reset();
    setWorking(true);
    const QPointer self(this);
    const auto done = [self] {
        if (self)
            self->setWorking(false);
    };
    if (m_provider == Provider::gitlab) {
        client().registerGitLab(token, refresh, m_account, [self, done](std::expected<void, SupabaseError> handed) {
            if (!self)
                return;
            if (!handed)
                return self->fail(self->m_account->explain(handed.error()));
            self->loadAccounts(done);
        });
        return;
    }
    client().registerGitHub(
        token, m_account,
        [self, install, done](std::expected<WebReplies::GitHubRegistration, SupabaseError> registered) {
            if (!self)
                return;
            if (!registered)
                return self->fail(self->m_account->explain(registered.error()));
            if (!registered->installations.isEmpty())
                return self->loadAccounts(done);
            // The installation page is offered once; after it, only words.
            if (install == Install::offered)
                return self->fail(stillNoInstallationWords);
            const std::optional<QUrl> page = self->installAddress(registered->slug);
            if (!page)
                return self->fail(notInstalledWords);
            self->openSheet(*page);
            self->loadAccounts(done);
        });
}

// Adding an installation and finishing one begin alike, as a recipe of named
// steps: whether this computer's GitHub sign-in still holds, then its saved
// token. Adding then registers the token and offers the installation page;
// finishing hands the further logins over, then the main one. Adding shows
// the block working until it ends; finishing shows nothing until the
// hand-over.
class TavrinAccountsBlock::InstallationSteps : public StepRecipe<InstallationSteps> {
public:
    enum class Aim { add, finish };

    void recheck() { m_block.recheckForge(next(&InstallationSteps::rechecked)); }

private:
    friend StepRecipe;

    InstallationSteps(TavrinAccountsBlock& block, Aim aim) : StepRecipe(&block), m_block(block), m_aim(aim) {}

    void rechecked(bool holds)
    {
        if (!holds)
            return stop();
        m_block.savedGitHubToken(next(&InstallationSteps::tokenRead));
    }
    void tokenRead(const std::optional<QString>& token)
    {
        if (!token)
            return stop();
        m_token = *token;
        switch (m_aim) {
        case Aim::add:
            return m_block.client().registerGitHub(m_token, m_block.m_account, next(&InstallationSteps::registered));
        case Aim::finish:
            // Each login sees what it can: the further logins go first, so the
            // main hand-over's answer is read with everything they reach.
            return m_block.handOverLogins(m_block.m_forges.controller(Provider::github).otherLogins(),
                                          next(&InstallationSteps::loginsHandedOver));
        }
    }
    void registered(const std::expected<WebReplies::GitHubRegistration, SupabaseError>& registered)
    {
        if (!registered)
            return m_block.fail(m_block.m_account->explain(registered.error()));
        // The page is offered whatever is installed already: the user is
        // adding one more.
        if (const std::optional<QUrl> page = m_block.installAddress(registered->slug))
            m_block.openSheet(*page);
        else
            m_block.m_problem = noAddressWords;
        m_block.setWorking(false);
    }
    void loginsHandedOver() { m_block.handOver(m_token, std::nullopt, Install::offered); }
    void stop()
    {
        if (m_aim == Aim::add)
            m_block.setWorking(false);
    }

    TavrinAccountsBlock& m_block;
    Aim m_aim;
    QString m_token;
};

void TavrinAccountsBlock::addInstallation()
{
    setWorking(true);
    (void)InstallationSteps::begin(&InstallationSteps::recheck, *this, InstallationSteps::Aim::add);
}

void TavrinAccountsBlock::finishInstall()
{
    if (m_sheetWindow)
        m_sheetWindow->deleteLater();
    m_sheet = nullptr;
    if (m_provider == Provider::gitlab)
        return;
    (void)InstallationSteps::begin(&InstallationSteps::recheck, *this, InstallationSteps::Aim::finish);
}

void TavrinAccountsBlock::handOverLogins(QStringList logins, std::function<void()> then)
{
    if (logins.isEmpty() || !signedIn())
        return then();
    const QString login = logins.takeFirst();
    m_forges.tokens().lookup(
        TokenStore::loginAccount(login), this,
        [this, logins = std::move(logins), then = std::move(then)](const TokenStore::Lookup& token) {
            if (!token || !*token)
                return handOverLogins(logins, then);
            client().registerGitHub(**token, m_account,
                                    [self = QPointer(this), logins,
                                     then](const std::expected<WebReplies::GitHubRegistration, SupabaseError>&) {
                                        if (self)
                                            self->handOverLogins(logins, then);
                                    });
        });
}

void TavrinAccountsBlock::recheckForge(std::function<void(bool)> then)
{
    AuthController& controller = m_forges.controller(m_provider);
    controller.recheckSavedToken([self = QPointer(this), &controller, then = std::move(then)] {
        if (self)
            then(std::holds_alternative<AuthController::Connected>(controller.phase()));
    });
}

void TavrinAccountsBlock::disconnectPressed(const TavrinLinkedAccount& account)
{
    if (m_confirming != account.id) {
        m_confirming = account.id;
        return refresh();
    }
    setWorking(true);
    unlink(account);
}

void TavrinAccountsBlock::unlink(const TavrinLinkedAccount& account)
{
    client().unlinkAccount(account, m_account, [self = QPointer(this)](std::expected<void, SupabaseError> unlinked) {
        if (!self)
            return;
        // A failure keeps the row asking "sure?".
        if (!unlinked)
            return self->fail(self->m_account->explain(unlinked.error()));
        // The account reads GitLab through its own grant, so unlinking it
        // ends this computer's GitLab sign-in too; a GitHub sign-in stays.
        if (self->m_provider == Provider::gitlab)
            self->m_forges.controller(Provider::gitlab).disconnect();
        self->m_confirming.reset();
        self->loadAccounts([self] {
            if (self)
                self->setWorking(false);
        });
    });
}

void TavrinAccountsBlock::openSheet(const QUrl& page)
{
    delete m_sheetWindow.data();
    // The sheet is larger than the settings window: it gets a window of its
    // own above it, which keeps the settings window's look.
    auto* host = new QWidget(window(), Qt::Dialog);
    host->setObjectName(QStringLiteral("install-window"));
    host->setWindowModality(Qt::WindowModal);
    host->setWindowTitle(QStringLiteral("Install Tavrin"));
    const double scale = LookScope::of(this).textScale;
    host->resize(int(TavrinWebSheet::sheetWidth * scale) + 48, int(TavrinWebSheet::sheetHeight + 48 * scale) + 48);
    m_sheetWindow = host;
    m_sheet = new TavrinWebSheet(
        QStringLiteral("Install Tavrin on ") + forgeDisplayName(m_provider), page,
        [this](const QUrl& url) { return isAccountSite(url); }, [this] { finishInstall(); },
        [](const QUrl& url) { QDesktopServices::openUrl(url); }, m_runsAsRoot, host);
    host->show();
    m_sheet->show();
}

void TavrinAccountsBlock::fail(const QString& problem)
{
    m_problem = problem;
    setWorking(false);
}

void TavrinAccountsBlock::setWorking(bool working)
{
    m_working = working;
    refresh();
}

QWidget* TavrinAccountsBlock::accountRow(const TavrinLinkedAccount& account)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new StyledLabel(u'@' + account.username, GSFont::body, StyledLabel::role(&Palette::ink2)), 0,
                      Qt::AlignVCenter);
    if (account.accountType)
        layout->addWidget(
            new StyledLabel(account.accountType->toLower(), GSFont::label, StyledLabel::role(&Palette::dim)), 0,
            Qt::AlignVCenter);
    layout->addStretch(1);
    auto* unlink = new QuietButton(m_confirming == account.id ? QStringLiteral("sure?") : QStringLiteral("Disconnect"),
                                   GSFont::small, LookScope::of(this).palette.danger);
    unlink->setObjectName(QStringLiteral("unlink-") + account.username);
    unlink->setEnabled(!m_working);
    connect(unlink, &QuietButton::clicked, this, [this, account] { disconnectPressed(account); });
    layout->addWidget(unlink, 0, Qt::AlignVCenter);
    return row;
}

void TavrinAccountsBlock::refresh()
{
    const QList<TavrinLinkedAccount> shown = shownAccounts();
    m_dot->setColour(shown.isEmpty() ? ColourDot::Colour([](const Look& look) { return look.palette.rule; })
                                     : ColourDot::Colour([](const Look&) { return StackColor::stackTeal; }));
    m_header->setText(shown.isEmpty() ? QStringLiteral("Tavrin's scanner has nothing on ") +
                                            forgeDisplayName(m_provider) + QStringLiteral(" yet.")
                                      : QStringLiteral("Tavrin's scanner, through:"));
    m_spinner->setVisible(m_working);

    const bool in = signedIn();
    m_signedInPart->setVisible(in);
    m_signedOut->setVisible(!in);

    // The row that held the keyboard gets it back once the rows are made anew.
    const QWidget* holder = QApplication::focusWidget();
    const QString focused = holder && m_signedInPart->isAncestorOf(holder) ? holder->objectName() : QString();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TavrinLinkedAccount& account : shown) {
        QWidget* row = accountRow(account);
        m_rows->addWidget(row);
        if (auto* button = row->findChild<QuietButton*>(); button && button->objectName() == focused)
            button->setFocus(Qt::TabFocusReason);
    }
    m_add->setVisible(m_provider == Provider::github && !shown.isEmpty() &&
                      std::holds_alternative<AuthController::Connected>(m_forges.controller(Provider::github).phase()));
    m_add->setEnabled(!m_working);
    m_problemLine->setVisible(m_problem.has_value());
    m_problemLine->setText(m_problem.value_or(QString()));
}

#include "moc_tavrin_accounts_block.cpp"
