#pragma once

#include "app/bench_window.h"
#include "app/tavrin_app.h"
#include "forge/forge_services.h"
#include "web/web_engine.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class BenchBackground;
class BenchFileCommands;
class BenchWindowRoot;
class BenchWindows;
class ContactClient;
class Defaults;
class HTTPTransport;
class PhoneAgentLink;
class PhoneAlerts;
class SettingsWindow;
class SupabaseAuth;
namespace MacLink {
class RelayDevices;
class PhoneFiles;
class PhoneRelay;
class PhoneServers;
}

// The bench windows of the app, as one group: it opens them (new, seeded, or
// as the last run left them), keeps their values and places when the app
// quits so the next start brings them back where they were, and lends the app
// what it needs of them.
class BenchWindowGroup : public QObject {
    Q_OBJECT

public:
    // How the app was started. A start at login brings the app up without a
    // window: the first window shown closes again a moment later, and the app
    // keeps running.
    enum class Launch { byUser, atLogin };
    static constexpr std::chrono::milliseconds loginCloseDelay{300};

    // `runsAsRoot` tells whether the web engine would end the process at its
    // start; while it does, no page opens in the app and the windows say why.
    BenchWindowGroup(TavrinApp& app, BenchWindows& windows, Launch launch = Launch::byUser,
                     WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot, QObject* parent = nullptr);
    // Windows still open go with the group, without asking anything.
    ~BenchWindowGroup() override;

    BenchWindowHooks hooks();

    // Opens a window for the value, at a saved place when one is given.
    BenchWindowRoot* open(const BenchWindow& window, const QByteArray& geometry = {});
    // "New Window": a window on the front window's section, or planning.
    BenchWindowRoot* openNew();
    // The windows of the last run where they were; one new window when none
    // can be read back.
    void restore();
    // Keeps every open window's value and place, then closes them all with
    // their memory kept.
    void closeAll();

    // The windows on screen, in the order they were opened.
    QList<BenchWindowRoot*> windows() const;
    // The one settings window, made on first use and brought forward.
    SettingsWindow* openSettings();

private:
    // What the forges reach the account and the browser through, for this
    // group's services.
    ForgeServices::AccountLinks accountLinks();
    // The devices the phone link admits, asking the user through the app's
    // prompt; made on first use, since it reads this computer's relay id.
    MacLink::RelayDevices& relayDevices();
    bool mayClose();
    void closeAfterLoginLaunch(BenchWindowRoot* root);
    // The bench's background work goes with the lead window.
    void followLead();
    // Hands the lead's background work a stack reader while the account is
    // signed in, and none otherwise.
    void followAccount();
    void storeOpen() const;

    TavrinApp& m_app;
    BenchWindows& m_windows;
    QList<QPointer<BenchWindowRoot>> m_roots;
    bool m_painted = false;
    // Still atLogin until the first window is shown.
    Launch m_launch;
    // Whether the web engine may not start, for every page the group's
    // windows and settings open.
    WebEngine::RootCheck m_runsAsRoot;
    QPointer<BenchBackground> m_background;
    // The lead's badge count, which every window's title shows.
    int m_badge = 0;
    // Shared by every window: the forges with the deploys watched, the one
    // session with the hosted account, and the bug report's way out. They go
    // after the windows that use them. The session and the account's clients
    // send through the app's one transport.
    std::unique_ptr<ForgeServices> m_forges;
    HTTPTransport& m_transport;
    std::unique_ptr<SupabaseAuth> m_account;
    // Outlives the relay and the settings window that reach it.
    std::unique_ptr<MacLink::RelayDevices> m_devices;
    // The dev servers the phone runs; they outlive the relay that reaches them.
    std::unique_ptr<MacLink::PhoneServers> m_phoneServers;
    // The phone's way in, on the account's channel; none under the test host.
    // The relay serves the checkouts' files through `m_phoneFiles`.
    std::unique_ptr<MacLink::PhoneFiles> m_phoneFiles;
    std::unique_ptr<MacLink::PhoneRelay> m_phoneRelay;
    std::unique_ptr<PhoneAgentLink> m_phoneAgents;
    std::unique_ptr<PhoneAlerts> m_phoneAlerts;
    ContactClient* m_contact;
    BenchFileCommands* m_benchFile;
    QPointer<SettingsWindow> m_settings;
};
