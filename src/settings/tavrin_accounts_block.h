#pragma once

#include "forge/auth_controller.h"
#include "stack/tavrin_linked_account.h"
#include "web/web_engine.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class BusySpinner;
class ColourDot;
class ForgeAuth;
class OutlineButton;
class QVBoxLayout;
class StyledLabel;
class SupabaseAuth;
class TavrinClient;
class TavrinWebSheet;

// The accounts block of one provider: the forge accounts through which the hosted account's
// scanner reads the user's repositories. It lists them with a two-press
// Disconnect, hands a fresh forge sign-in to the account, and for GitHub opens
// the page that installs the account's app on another account or
// organization, after which every GitHub token of this computer is handed over
// again so the account sees the new installation. Tokens only ever go to the
// account's own web address. One line says what last went wrong.
class TavrinAccountsBlock : public QWidget {
    Q_OBJECT
public:
    // `account` may be none: the app has no hosted account, and the block
    // reads as signed out. `githubWeb` is GitHub's web address, on which the
    // installation page is.
    TavrinAccountsBlock(Provider provider, ForgeAuth& forges, SupabaseAuth* account, QUrl githubWeb,
                         WebEngine::RootCheck runsAsRoot, QWidget* parent = nullptr);
    ~TavrinAccountsBlock() override;

    // A fresh sign-in of this provider: handed to the account when it is
    // signed in, else dropped.
    void takeGrant(const AuthController::Grant& grant);

    const QList<TavrinLinkedAccount>& accounts() const { return m_accounts; }
    // The installation page's sheet while it is open.
    TavrinWebSheet* installSheet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class InstallationSteps;

    bool signedIn() const;
    TavrinClient client() const;
    QList<TavrinLinkedAccount> shownAccounts() const;
    // The main GitHub login's saved token, none when there is none or the
    // keychain cannot say; answered later, as the keychain may be slow.
    void savedGitHubToken(std::function<void(std::optional<QString>)> then);
    // Whether a page the sheet reaches is on the account's own site, which
    // the installation comes back to.
    bool isAccountSite(const QUrl& url) const;
    std::optional<QUrl> installAddress(const std::optional<QString>& slug) const;

    void followSignIn();
    // Reads the linked accounts, then calls `then`, if given, whatever the
    // read gave.
    void loadAccounts(std::function<void()> then = {});
    // Whether a hand-over follows the app's installation page, which is then
    // not offered again.
    enum class Install { notOffered, offered };
    void handOver(const QString& token, const std::optional<QString>& refresh, Install install);
    void addInstallation();
    void finishInstall();
    // Hands the tokens of these further GitHub logins over one after
    // another, heedless of the answers, then calls `then`.
    void handOverLogins(QStringList logins, std::function<void()> then);
    // Asks the forge whether this computer's sign-in still holds, then calls
    // `then` with the answer.
    void recheckForge(std::function<void(bool)> then);
    void disconnectPressed(const TavrinLinkedAccount& account);
    void unlink(const TavrinLinkedAccount& account);
    void openSheet(const QUrl& page);
    void fail(const QString& problem);
    void setWorking(bool working);
    void refresh();
    QWidget* accountRow(const TavrinLinkedAccount& account);

    Provider m_provider;
    ForgeAuth& m_forges;
    SupabaseAuth* m_account;
    QUrl m_githubWeb;
    // Whether the install sheet's page may not start.
    WebEngine::RootCheck m_runsAsRoot;

    QList<TavrinLinkedAccount> m_accounts;
    bool m_working = false;
    std::optional<QUuid> m_confirming;
    std::optional<QString> m_problem;
    // Whether the sign-in was last seen signed in; a read follows each flip.
    std::optional<bool> m_readSignedIn;
    QPointer<TavrinWebSheet> m_sheet;
    QPointer<QWidget> m_sheetWindow;

    ColourDot* m_dot;
    StyledLabel* m_header;
    BusySpinner* m_spinner;
    QWidget* m_signedInPart;
    QVBoxLayout* m_rows;
    OutlineButton* m_add;
    StyledLabel* m_problemLine;
    StyledLabel* m_signedOut;
};
