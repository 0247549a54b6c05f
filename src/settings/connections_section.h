#pragma once

#include "settings/account_section.h"
#include "web/web_engine.h"

#include <QHash>
#include <QWidget>

#include <functional>

class AppWide;
class ForgeAuth;
class QuietButton;
class TavrinAccountsBlock;
class StyledLabel;

// What ties this computer to the forges: the device-flow sign-in of GitHub,
// then of GitLab, each with the forge accounts the hosted account's scanner
// reads through, and a note on what the saved tokens stand for. A completed
// sign-in's fresh grant is taken off its controller at once and handed to
// that forge's scanner accounts, so it lingers nowhere. Last, the in-app
// browser's kept sign-ins, which one press removes; and, while no
// notification reaches the user, a warning that says so.
class ConnectionsSection : public QWidget {
    Q_OBJECT
public:
    // `runsAsRoot` says whether the app's browser may start, for its sign-out
    // and the pages the section opens.
    ConnectionsSection(ForgeAuth& auth, AppWide& wide, WebEngine::RootCheck runsAsRoot,
                       AccountSection::Opener open = {}, QWidget* parent = nullptr);

    AccountSection& signIn(Provider provider) const { return *m_signIns.value(provider); }
    TavrinAccountsBlock& scannerAccounts(Provider provider) const { return *m_scanners.value(provider); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void signOutOfSites();

    QHash<Provider, AccountSection*> m_signIns;
    QHash<Provider, TavrinAccountsBlock*> m_scanners;
    StyledLabel* m_browserLine;
    QuietButton* m_signOut;
    WebEngine::RootCheck m_runsAsRoot;
    QWidget* m_notificationsRule;
    QWidget* m_notificationsRow;
};
