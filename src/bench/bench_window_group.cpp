#include "bench/bench_window_group.h"

#include "account/service_alert_record.h"
#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "agents/claude_sessions.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/shell_log.h"
#include "forge/auth_controller.h"
#include "platform/log.h"
#include "bench/bench_background.h"
#include "bench/bench_file_commands.h"
#include "bench/bench_window_record.h"
#include "bench/bench_window_root.h"
#include "bench/bench_windows.h"
#include "bench/bug_report_view.h"
#include "bench/contact_client.h"
#include "bench/key_guide_view.h"
#include "bench/phone_agent_link.h"
#include "bench/phone_alerts.h"
#include "bench/root_view.h"
#include "bench/single_window.h"
#include "bench/store_banners.h"
#include "cloud/sync_round.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/language_trust_key.h"
#include "forge/forge_services.h"
#include "lsp/language_trust.h"
#include "platform/defaults.h"
#include "platform/device_id.h"
#include "platform/test_host.h"
#include "platform/data_folder.h"
#include "relay/offered_checkouts.h"
#include "relay/phone_files.h"
#include "relay/phone_relay.h"
#include "relay/phone_servers.h"
#include "relay/relay_devices.h"
#include "settings/phone_approval.h"
#include "settings/settings_window.h"
#include "terminal/terminal_environment.h"
#include "text/tools.h"
#include "time/sleep_watch.h"
#include "time/time_keeper.h"
#include "web/link_policy.h"
#include "web/web_engine.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTimer>

namespace {

// The windows open when the app last quit, in the order they were opened:
// each window's value and its place on screen. Read once at start.
constexpr QStringView openWindowsKey = u"openBenchWindows";

// The account's failure to hand over a GitLab token, as the forge call that
// asked for it reports it. Only the account's own refusal says the link is
// gone; a session signed out or a network away says nothing of the token,
// and a session the backend ended says that it ended.
ClientError renewalFailure(const SupabaseError& error, const SupabaseAuth* account)
{
    if (account && account->endedBy(error))
        return ClientError::http(0, account->explain(error)).from(Provider::gitlab);
    if (error.kind == SupabaseError::Kind::rejected)
        return ClientError::renewalRefused(error.status, SupabaseError::readableMessage(error.message))
            .from(Provider::gitlab);
    if (error.kind == SupabaseError::Kind::transport)
        return ClientError::transport(error.transport).from(Provider::gitlab);
    return ClientError::http(0, error.errorDescription()).from(Provider::gitlab);
}

} // namespace

BenchWindowGroup::BenchWindowGroup(TavrinApp& app, BenchWindows& windows, Launch launch,
                                   WebEngine::RootCheck runsAsRoot, QObject* parent)
    : QObject(parent), m_app(app), m_windows(windows), m_launch(launch), m_runsAsRoot(std::move(runsAsRoot)),
      m_forges(new ForgeServices(app.wide().defaults(), app.wide().transport(), TokenStore::standard(),
                                 accountLinks())),
      m_transport(app.wide().transport()),
      // Signed in once the keychain says it holds a refresh token.
      m_account(new SupabaseAuth(BackendConfig::fromSettings(app.wide().defaults()), TokenStore::standard(),
                                 m_transport, app.wide().syncEmail())),
      m_contact(new ContactClient(ContactClient::configuredBase(app.wide().defaults()), m_transport, this)),
      m_benchFile(new BenchFileCommands(app.context(), app.wide(), *m_account, m_transport, this))
{
    m_windows.setWide(&app.wide());
    app.wide().setForges(m_forges.get());
    app.wide().setAccount(m_account.get());
    app.wide().serviceWatch().setRecord(serviceAlertRecord(*m_account, m_transport));
    m_windows.setOpenBench([this](const BenchWindow& window) { open(window); });
    m_phoneAlerts =
        std::make_unique<PhoneAlerts>(m_account.get(), m_transport, app.context(), ClaudeSessions::shared());
    app.setTellPhone(m_phoneAlerts->handIns());
    if (!TestHost::isRunning()) {
        Defaults& defaults = app.wide().defaults();
        m_phoneRelay = std::make_unique<MacLink::PhoneRelay>(MacLink::PhoneRelay::Setup{
            .defaults = defaults,
            .devices = relayDevices(),
            .checkouts = [&defaults] { return MacLink::offeredCheckouts(defaults); },
            .name = QSysInfo::machineHostName(),
        });
        m_phoneFiles = std::make_unique<MacLink::PhoneFiles>(Drafts(dataFolder() + QStringLiteral("/drafts")));
        m_phoneRelay->dispatcher().serveFiles(m_phoneFiles.get());
        m_phoneServers = std::make_unique<MacLink::PhoneServers>(MacLink::DevRunner::Setup{
            // A dev script is the repository's own code: it runs where the
            // user lets the repository's language tools run.
            .trust = [&defaults, grants = app.wide().grants()](const QString& folder) {
                const std::optional<QString> key = LanguageTrustKey::forRepository(folder);
                return key && grants ? LanguageTrust(defaults, *grants).trust(*key) : RepositoryTrust::notTrusted;
            },
            .host = [&defaults] { return MacLink::PhoneServers::serverHost(defaults, LocalNetwork::addresses()); },
            .environment = [] { return TerminalEnvironment::build(); },
            .shell = Tools::loginShell(),
        }, MacLink::PhonePullRequest::Setup{
            .context = &app.context(),
            .forge = m_forges->forgeFactory(),
            .pushTokens = m_forges->pushTokensHook(),
        });
        m_phoneRelay->dispatcher().serveServers(m_phoneServers.get());
        m_phoneRelay->watch(*m_account);
        if (SleepWatch* sleep = app.clock().sleepWatch())
            connect(sleep, &SleepWatch::woke, m_phoneRelay.get(), &MacLink::PhoneRelay::wake);
        if (HeadlessSessions* chats = app.wide().chats())
            m_phoneAgents = std::make_unique<PhoneAgentLink>(
                *chats, *m_phoneRelay, QDir::homePath(), app.context(),
                MacLink::PhoneHandOff::Bench{
                    .startHandover =
                        [this](Project& project, ProjectTask& task) {
                            m_windows.entryMatching(BenchWindows::BringToFront::no)
                                .startHandover(project, task, AppState::Notice::quiet, AppState::AgentView::chat);
                        },
                    .askForSync = [&wide = app.wide()] { wide.askForSync(); }});
    }
    connect(&m_windows, &BenchWindows::leadChanged, this, &BenchWindowGroup::followLead);
}

BenchWindowGroup::~BenchWindowGroup()
{
    for (const QPointer<BenchWindowRoot>& root : std::as_const(m_roots))
        delete root.data();
    delete m_settings.data();
    m_app.wide().setForges(nullptr);
    m_app.wide().setAccount(nullptr);
    m_app.wide().serviceWatch().setRecord(nullptr);
}

ForgeServices::AccountLinks BenchWindowGroup::accountLinks()
{
    return {
        .signOut =
            {
                // A dropped GitHub sign-in is revoked at GitHub through the
                // account, as far as that goes: a token the account could not
                // revoke is gone from this computer all the same, so no
                // failure is shown.
                .revokeGitHubToken =
                    [this](const QString& token) {
                        TavrinClient(*m_account, m_transport)
                            .revokeGitHubToken(token, this, [](const std::expected<void, SupabaseError>&) {});
                    },
                .forgetWebSignIn =
                    [this](Provider provider) {
                        if (const std::optional<QString> why = WebEngine::refusal(m_runsAsRoot)) {
                            qCInfo(lcAuth, "The browser's sign-in to %s stays: %s",
                                   qPrintable(LinkPolicy::forgeHost(provider)), qPrintable(*why));
                            return;
                        }
                        WebEngine::forgetSites(m_runsAsRoot, {LinkPolicy::forgeHost(provider)}, [] {});
                    },
            },
        // A GitLab token that stopped working is replaced once by the one the
        // account holds for the user.
        .gitLabRenewal =
            [this](const QObject* context, Forge::Done<QString> done) {
                TavrinClient(*m_account, m_transport)
                    .gitLabToken(context, [account = QPointer(m_account.get()),
                                           done = std::move(done)](std::expected<QString, SupabaseError> token) {
                        if (!token)
                            return done(std::unexpected(renewalFailure(token.error(), account)));
                        done(*token);
                    });
            },
    };
}

MacLink::RelayDevices& BenchWindowGroup::relayDevices()
{
    if (!m_devices)
        m_devices = MacLink::RelayDevices::standard(
            [](const MacLink::ApprovalAsk& ask, std::function<void(bool)> answer) {
                PhoneApproval::ask(ask, std::move(answer));
            });
    return *m_devices;
}

BenchWindowHooks BenchWindowGroup::hooks()
{
    return {
        .openWindows = [this] { restore(); },
        .frontState = [this]() -> AppState& { return m_windows.entryMatching(BenchWindows::BringToFront::yes); },
        .stateShowing = [this](const QString& checkout) -> AppState& {
            return m_windows.entryMatching(BenchWindows::BringToFront::yes, [&](const BenchWindows::Entry& entry) {
                const std::optional<QString> shown =
                    entry.state ? entry.state->codeRequests().shownCheckout() : std::nullopt;
                return shown && CheckoutPath::samePath(*shown, checkout);
            });
        },
        .frontWindow = [this]() -> QWidget* {
            const QList<QUuid> order = m_windows.order();
            return order.isEmpty() ? nullptr : m_windows.window(order.first());
        },
        .keepEdits =
            [this] {
                for (BenchWindowRoot* root : windows())
                    root->rootView().flushPendingEdits();
            },
        .closeAll = [this] { closeAll(); },
    };
}

QList<BenchWindowRoot*> BenchWindowGroup::windows() const
{
    QList<BenchWindowRoot*> open;
    for (const QPointer<BenchWindowRoot>& root : m_roots)
        if (root && root->isVisible())
            open.append(root);
    return open;
}

SettingsWindow* BenchWindowGroup::openSettings()
{
    return SingleWindow::open(
        m_settings,
        [this] {
            return new SettingsWindow(SettingsEnvironment{.wide = m_app.wide(),
                                                          .context = m_app.context(),
                                                          .agentEndpoint = [this] { return m_app.agentEndpoint(); },
                                                          .devices = relayDevices(),
                                                          .runsAsRoot = m_runsAsRoot});
        },
        QStringLiteral("Settings"), QSize(int(SettingsWindow::pageWidth), int(SettingsWindow::pageHeight)),
        m_app.wide());
}

BenchWindowRoot* BenchWindowGroup::open(const BenchWindow& window, const QByteArray& geometry)
{
    MenuCommands::Actions actions = m_app.menuActions();
    actions.newWindow = [this] { openNew(); };
    actions.showKeys = [this] { KeyGuideView::open(m_app.wide()); };
    actions.reportBug = [this] { BugReportView::open(m_app.wide(), *m_contact); };
    actions.openSettings = [this] { openSettings(); };
    actions.openAccountSettings = [this] { openSettings()->showPage(SettingsWindow::accountPage); };
    actions.openConnectionsSettings = [this] { openSettings()->showPage(SettingsWindow::connectionsPage); };
    actions.exportBench = [this](QWidget* over) { m_benchFile->exportBench(over); };
    actions.importBench = [this](QWidget* over) { m_benchFile->importBench(over); };
    auto* root = new BenchWindowRoot(window, m_windows, m_app.context(), m_app.clock(), m_forges->deploys(), actions,
                                     m_runsAsRoot);
    root->banners().showAgentProblem(m_app.agentProblem());
    connect(&m_app, &TavrinApp::agentProblemChanged, root,
            [this, root] { root->banners().showAgentProblem(m_app.agentProblem()); });
    root->setCloseCheck([this] { return mayClose(); });
    connect(root, &BenchWindowRoot::firstPainted, this, [this] {
        if (std::exchange(m_painted, true))
            return;
        m_app.firstWindowPainted();
    });
    m_roots.removeAll(nullptr);
    m_roots.append(root);
    root->showBadge(m_badge);
    if (!geometry.isEmpty())
        root->restoreGeometry(geometry);
    root->show();
    root->activateWindow();
    if (std::exchange(m_launch, Launch::byUser) == Launch::atLogin)
        closeAfterLoginLaunch(root);
    return root;
}

void BenchWindowGroup::closeAfterLoginLaunch(BenchWindowRoot* root)
{
    // The wait belongs to the group, not the window: a window closed meanwhile
    // is simply gone.
    QTimer::singleShot(loginCloseDelay, Qt::PreciseTimer, this, [window = QPointer<BenchWindowRoot>(root)] {
        if (!window)
            return;
        // Neither the quit questions of the last window nor the end of the
        // app: it runs on without a window, as a start at login means.
        window->setCloseCheck({});
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->close();
    });
}

void BenchWindowGroup::followLead()
{
    const std::optional<QUuid> lead = m_windows.lead();
    QWidget* window = lead ? m_windows.window(*lead) : nullptr;
    if (m_background && m_background->parent() == window)
        return;
    // The old lead's work stops with it; the new lead's starts afresh.
    delete m_background.data();
    if (!window)
        return;
    m_background = new BenchBackground(m_app.wide(), m_app.context(), window);
    m_background->setAfter([background = m_background.data()](std::chrono::milliseconds delay,
                                                               std::function<void()> then) {
        QTimer::singleShot(delay, Qt::PreciseTimer, background, std::move(then));
    });
    connect(m_background, &BenchBackground::badgeChanged, this, [this](int count) {
        m_badge = count;
        for (const QPointer<BenchWindowRoot>& root : std::as_const(m_roots))
            if (root)
                root->showBadge(count);
    });
    followAccount();
    connect(m_account.get(), &SupabaseAuth::phaseChanged, m_background, [this] {
        followAccount();
        // Signed in since the work started, by the user or by a session the
        // keychain handed over only now: the session starts as a signed-in
        // start does, with a sync and a stack read. The window may have
        // become active before, while nothing was signed in to sync.
        if (m_account->phase().kind == SupabaseAuth::Phase::Kind::signedIn) {
            m_app.wide().askForSync();
            m_app.wide().askForPackageRead();
        }
    });
    m_background->start();
}

void BenchWindowGroup::followAccount()
{
    const SupabaseAuth::Phase::Kind phase = m_account->phase().kind;
    // A round of a session the user signed out of, or that another account
    // took over, no longer matters; one whose session the backend ended
    // answers with that.
    if (phase == SupabaseAuth::Phase::Kind::signedOut || phase == SupabaseAuth::Phase::Kind::signedIn)
        m_background->endCloudRound();
    if (phase != SupabaseAuth::Phase::Kind::signedIn) {
        m_background->setChangeFeed(std::nullopt);
        m_background->setAccount(std::nullopt, phase == SupabaseAuth::Phase::Kind::needsCode
                                                   ? BenchBackground::WaitsForCode::yes
                                                   : BenchBackground::WaitsForCode::no);
        m_background->setCloudSync(std::nullopt);
        return;
    }
    m_background->setChangeFeed([this](ChangeStream::Ring ring) {
        return std::make_unique<ChangeStream>(*m_account, m_app.context(), std::move(ring), ChangeStream::Timing{});
    });
    m_background->setCloudSync([this](const CloudStore::Marks& marks, const CloudStore::Policy& policy,
                                      const QDateTime& now, BenchBackground::SyncDone done) {
        return CloudStore::sync(CloudStore::Handle{.auth = m_account.get(), .transport = &m_transport},
                         m_app.context(), marks, policy, now, deviceID(m_app.wide().defaults()), m_background,
                         std::move(done));
    });
    // The stack read fills the stack caches every window's stack section shows.
    m_background->setAccount([this](std::function<void(BenchBackground::ReadResult)> done) {
        TavrinClient(*m_account, m_transport)
            .readStack(
                m_app.context(), m_account.get(),
                [account = m_account.get(), done = std::move(done)](
                    std::expected<TavrinClient::StackCounts, SupabaseError> read) {
                    if (!read)
                        return done(std::unexpected(BenchBackground::ReadFailure{
                            read.error().kind == SupabaseError::Kind::needsCode, account->explain(read.error())}));
                    done(BenchBackground::StackCounts{read->packages, read->projects, read->services, read->analyses,
                                                      read->briefings});
                });
    });
}

BenchWindowRoot* BenchWindowGroup::openNew()
{
    const AppState* front = m_windows.frontState();
    const BenchSection section = front ? front->place().benchSection() : BenchSection::planning;
    return open(BenchWindow{.id = QUuid::createUuid(), .seed = BenchWindow::Seed{.section = section}});
}

void BenchWindowGroup::restore()
{
    Defaults& defaults = m_app.wide().defaults();
    const std::optional<QByteArray> stored = defaults.dataValue(openWindowsKey);
    const QJsonArray saved = stored ? QJsonDocument::fromJson(*stored).array() : QJsonArray();
    for (const QJsonValue& item : saved) {
        const QJsonObject record = item.toObject();
        auto window = BenchWindowRecord::decode(record.value(u"window").toObject());
        if (!window) {
            qCWarning(lcShell, "%s", qPrintable(window.error().message()));
            continue;
        }
        open(*window, QByteArray::fromBase64(record.value(u"geometry").toString().toLatin1()));
    }
    if (windows().isEmpty())
        open(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt});
}

void BenchWindowGroup::storeOpen() const
{
    QJsonArray saved;
    for (const QUuid& id : m_windows.opened()) {
        for (BenchWindowRoot* root : windows()) {
            if (root->value().id == id)
                saved.append(QJsonObject{
                    {QStringLiteral("window"), BenchWindowRecord::encode(root->value())},
                    {QStringLiteral("geometry"), QString::fromLatin1(root->saveGeometry().toBase64())},
                });
        }
    }
    m_app.wide().defaults().setData(openWindowsKey, QJsonDocument(saved).toJson(QJsonDocument::Compact));
}

void BenchWindowGroup::closeAll()
{
    if (!m_windows.isTerminating()) {
        storeOpen();
        m_windows.setTerminating();
    }
    for (BenchWindowRoot* root : windows())
        root->close();
}

bool BenchWindowGroup::mayClose()
{
    // Another window stays open, or the app is quitting already: this one may
    // go. The last window goes only with the app, after the quit questions.
    if (m_windows.isTerminating() || windows().size() > 1)
        return true;
    return m_app.quit();
}

#include "moc_bench_window_group.cpp"
