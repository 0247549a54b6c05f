#include "app/tavrin_app.h"

#include "agentapi/agent_api.h"
#include "agentapi/local_api_server.h"
#include "agents/agent_state_file.h"
#include "agents/branch_naming.h"
#include "agents/claude_sessions.h"
#include "agents/commands_allowed.h"
#include "agents/headless_sessions.h"
#include "app/agent_hand_in.h"
#include "app/agent_handoff.h"
#include "app/alert_question.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/bench_agent_window.h"
#include "app/desktop_entry_actions.h"
#include "app/endpoint_file_keeper.h"
#include "app/login_item.h"
#include "app/menu_commands.h"
#include "app/notification_router.h"
#include "app/outside_requests.h"
#include "app/prepare_bench.h"
#include "app/store_container.h"
#include "app/store_set_aside_notice.h"
#include "app/tavrin_app_delegate.h"
#include "app/tavrin_scene_root.h"
#include "app/updates.h"
#include "app/window_memory.h"
#include "code/workspace/handoff_store.h"
#include "code/workspace/repo_links.h"
#include "model/tavrin_service.h"
#include "platform/defaults.h"
#include "platform/notifier.h"
#include "platform/recent_documents.h"
#include "platform/signed_grants.h"
#include "platform/store/model_context.h"
#include "platform/test_host.h"
#include "stack/project_rollups.h"
#include "status/watched_services.h"
#include "time/time_keeper.h"
#include "timescreens/menu_bar_clock.h"
#include "timescreens/time_log_view.h"
#include "ui/close_keys.h"
#include "ui/font_faces.h"
#include "ui/navigation_controls.h"
#include "ui/text_scale.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

bool confirmAgents(QWidget* parent, const TavrinAppDelegate::AgentsPrompt& prompt)
{
    return AlertQuestion::ask(parent, prompt.message, prompt.informativeText,
                              {{QStringLiteral("Quit"), QMessageBox::AcceptRole},
                               {QStringLiteral("Cancel"), QMessageBox::RejectRole}},
                              1) == 0;
}

} // namespace

TavrinApp::TavrinApp() : underTestHost_(TestHost::isRunning())
{
    registerBundledFonts();
    // A task handed to an agent gets a branch named for it first.
    AgentHandoff::setBranchNamer(&BranchNaming::name);
    StoreContainer::Opened store = StoreContainer::makeContainer();
    context_ = std::move(store.context);
    // Under the test host this is a private suite that starts empty.
    Defaults& defaults = Defaults::standard();
    wide_ = std::make_unique<AppWide>(defaults);
    appState_ = std::make_unique<AppState>(*wide_, std::nullopt, std::nullopt);
    setAsideNotice_ = StoreSetAsideNotice::text(store.origin, wide_->storeSetAsideAt());
    if (!underTestHost_)
        WindowMemory::prune(defaults, QDateTime::currentDateTimeUtc());
    clock_ = TimeKeeper::forApplication(*context_, defaults);
    // The start-up work on the store waits for the first window's paint.
    startupSteps_ = prepareBenchSteps(*context_, defaults, startupHost(), store.origin);
    // Ctrl+= grows the text in every window, as "Bigger" does.
    NavigationControls::monitorCommandEquals([wide = wide_.get()] { wide->stepTextScale(TextScale::step); });
    agentWindow_ = std::make_unique<BenchAgentWindow>(*appState_);
    if (!underTestHost_) {
        // Every request the server accepts counts as the agent's contact, whatever the router answers;
        // only a read leaves the settings file alone.
        AgentAPI services{.context = context_.get(),
                          .clock = clock_.get(),
                          .changes = &wide_->agentChanges(),
                          .rollups = [context = context_.get()] { return projectRollups(*context); },
                          .appState = agentWindow_.get(),
                          .window = [this] { return frontAgentWindow(); },
                          .handIn = [this](const AgentAPI::Call& call) { return handIn(call); }};
        apiServer_ = std::make_unique<LocalAPIServer>(
            [wide = wide_.get(), route = AgentAPI::requestHandler(std::move(services))](const HTTPRequest& request) {
                wide->noteAgentContact(QDateTime::currentDateTimeUtc(), request.method == QLatin1String("GET")
                                                                            ? AppWide::AgentRequest::read
                                                                            : AppWide::AgentRequest::change);
                return route(request);
            });
        apiServer_->start();
        // Active files of the last run tell agents of files no one has open now.
        AgentSignal::clearActiveFiles();
        if (const auto& endpoint = apiServer_->endpoint())
            endpointFile_ = std::make_unique<EndpointFileKeeper>(*endpoint);
    }
    if (!underTestHost_) {
        repoLinks_ = std::make_unique<RepoLinks>(defaults);
        desktopActions_ = std::make_unique<DesktopEntryActions>(*repoLinks_, DesktopEntryActions::installedPath(),
                                                                QCoreApplication::applicationFilePath());
    }
    updates_ = std::make_unique<Updates>(defaults, wide_->transport(), startupHost());
    connect(wide_.get(), &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::showsMenuBarClock)
            followMenuBarClockSetting();
        if (field == AppWide::Field::systemTheme && menuBarClock_)
            menuBarClock_->setDesktopTheme(wide_->systemTheme());
    });
    installOutsideRequests();
    installAgents();
    installServiceWatch();
}

TavrinApp::~TavrinApp() = default;

void TavrinApp::installOutsideRequests()
{
    grants_ = std::make_unique<SignedGrants>(Keychain());
    SaveBeforeQuit::codeTabs = &SaveBeforeQuit::codeTabEdits;
    outside_ = std::make_unique<OutsideRequests>(OutsideRequests::Hooks{
        .frontState = [this]() -> AppState& { return windows_.frontState(); },
        .stateShowing = [this](const QString& checkout) -> AppState& { return stateShowing(checkout); },
        .openFileWindow =
            [this](const QString& path) {
                if (fileWindows_.open)
                    fileWindows_.open(path);
            },
        .after = [](std::chrono::milliseconds wait,
                    std::function<void()> then) { QTimer::singleShot(wait, qApp, std::move(then)); },
        .alert = [] { QApplication::beep(); },
        .recentList = RecentDocuments::standardPath(),
    });
}

void TavrinApp::setFileWindows(FileWindowHooks hooks)
{
    fileWindows_ = std::move(hooks);
    SaveBeforeQuit::fileWindows = fileWindows_.unsavedEdits;
}

void TavrinApp::installAgents()
{
    const auto commandsIn = [this](const QString& checkout) {
        return CommandsAllowed(Defaults::standard(), *grants_).commands(checkout);
    };
    ClaudeSessions::shared().commandsIn = commandsIn;
    wide_->setGrants(grants_.get());
    chats_ = std::make_unique<HeadlessSessions>(HeadlessSessions::Host::standard(commandsIn));
    wide_->setChats(chats_.get());
    TavrinAppDelegate::busyTerminalAgents = [] { return ClaudeSessions::shared().busyAgents(); };
    TavrinAppDelegate::busyHeadlessAgents = [chats = QPointer(chats_.get())] {
        return chats ? chats->busyAgents() : QStringList();
    };
    // An agent that finished its turn or asks something is told on the
    // desktop; a click leads to its checkout.
    connect(&ClaudeSessions::shared(), &ClaudeSessions::announce, this,
            [](const QString& title, const QString& body, const QString& checkout) {
                Notifier::shared().post(title, body, NotificationDestination::toCheckout(checkout));
            });
}

std::unique_ptr<AgentWindow> TavrinApp::frontAgentWindow()
{
    if (!windows_.frontState)
        return nullptr;
    return std::make_unique<BenchAgentWindow>(windows_.frontState());
}

HTTPResponse TavrinApp::handIn(const AgentAPI::Call& call)
{
    return AgentHandIn::handle(call.request.body, call.client,
                               {.context = context_.get(),
                                .forges = wide_->forges(),
                                .handoffs = HandoffStore::of(wide_->defaults()).handoffs(),
                                .publish =
                                    [](const AgentHandoff::Handoff& handoff, const QString& worktree,
                                       const QStringList& tokens) {
                                        return AgentHandoff::publish(handoff, worktree, tokens);
                                    },
                                .notify =
                                    [](const QString& title, const QString& body,
                                       const NotificationDestination& destination) {
                                        Notifier::shared().post(title, body, destination);
                                    },
                                .tellPhone = tellPhone_});
}

AppState& TavrinApp::stateShowing(const QString& checkout)
{
    return windows_.stateShowing ? windows_.stateShowing(checkout) : windows_.frontState();
}

void TavrinApp::installServiceWatch()
{
    const auto follow = [this] { wide_->serviceWatch().setWatched(watchedServices(*context_)); };
    // Only a change to the cached platforms is worth a new read of them.
    connect(context_.get(), &ModelContext::changed, this, [this, follow] {
        const auto& touched = context_->touchedObjects();
        if (std::ranges::any_of(touched, [](const ModelObject* object) {
                return &object->entity() == &TavrinService::entityDescription();
            }))
            follow();
    });
    follow();
    if (underTestHost_)
        return;
    notificationRouter_ = std::make_unique<NotificationRouter>(
        Notifier::shared(),
        NotificationRouter::Hooks{
            .frontState = [this]() -> AppState& { return windows_.frontState(); },
            .stateShowing = [this](const QString& checkout) -> AppState& { return stateShowing(checkout); },
        });
}

void TavrinApp::showFirstWindow()
{
    // A newer version is always told; "up to date" only when the user asked.
    connect(updates_.get(), &Updates::checked, this, [this](const Updates::Found& found) {
        if (found.outcome == Updates::Outcome::newer)
            wide_->showReadStatus(QStringLiteral("Tavrin %1 is out. Install it with your system's package manager.")
                                      .arg(found.version.toString()));
        else if (updateAsked_)
            wide_->showReadStatus(QStringLiteral("Tavrin is up to date."));
        updateAsked_ = false;
    });
    if (endpointFile_)
        connect(endpointFile_.get(), &EndpointFileKeeper::problemChanged, this, &TavrinApp::agentProblemChanged);
    windows_.openWindows();
    if (setAsideNotice_)
        StoreSetAsideNotice::show(windows_.frontWindow ? windows_.frontWindow() : nullptr, *setAsideNotice_);
    // A start at login brings back the bench, not the files left open.
    if (fileWindows_.restore && !LoginItem::launchedAtLogin(QCoreApplication::arguments()))
        fileWindows_.restore();
}

void TavrinApp::firstWindowPainted()
{
    const bool exits = qEnvironmentVariableIsSet("TAVRIN_EXIT_AFTER_FIRST_WINDOW");
    if (exits) {
        std::fputs("first window shown\n", stdout);
        std::fflush(stdout);
    }
    // The tray's clock is no part of the window, and drawing its glyph for the
    // panel would only delay the window's first paint: it comes at the next
    // turn, once the paint has reached the screen.
    QTimer::singleShot(0, this, [this] { followMenuBarClockSetting(); });
    runStartupSteps(exits ? ThenQuit::yes : ThenQuit::no);
}

void TavrinApp::runStartupSteps(ThenQuit thenQuit)
{
    // One step a turn, so the window answers input in between.
    QTimer::singleShot(0, this, [this, thenQuit] {
        if (!startupSteps_.isEmpty()) {
            startupSteps_.takeFirst()();
            runStartupSteps(thenQuit);
            return;
        }
        if (thenQuit == ThenQuit::yes) {
            std::fputs("start-up work done\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        }
    });
}

void TavrinApp::followMenuBarClockSetting()
{
    if (!wide_->showsMenuBarClock()) {
        menuBarClock_.reset();
        return;
    }
    if (menuBarClock_)
        return;
    menuBarClock_ = std::make_unique<MenuBarClock>(
        *clock_,
        TimePanel::Actions{
            .openLog = [this] { openTimeLog(); }, .showBench = [this] { showBench(); }, .quit = [this] { quit(); }},
        [wide = wide_.get()](QWidget& window) { new TavrinSceneRoot(window, *wide); }, wide_->systemTheme());
    // The linked repositories, as the desktop's menu of the app lists them.
    menuBarClock_->repositories = [] {
        QList<MenuBarClock::Repository> repositories;
        for (const TavrinAppDelegate::DockEntry& entry : TavrinAppDelegate::dockEntries())
            repositories.append({entry.name, entry.path});
        return repositories;
    };
    menuBarClock_->openRepository = [this](const QString& path) { outside_->openAll({path}); };
}

void TavrinApp::openTimeLog()
{
    if (!timeLog_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("time-log"));
        window->setWindowTitle(QStringLiteral("Time"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new TimeLogView(*clock_, window);
        layout->addWidget(view);
        window->setMinimumSize(view->minimumSizeHint());
        window->resize(760, 560);
        new TavrinSceneRoot(*window, *wide_);
        CloseKeys::install(*window);
        timeLog_ = window;
    }
    timeLog_->show();
    timeLog_->raise();
    timeLog_->activateWindow();
}

void TavrinApp::showBench()
{
    // The front window comes forward; with none, as after a start at login,
    // a new one opens.
    if (windows_.frontState)
        (void)windows_.frontState();
}

MenuCommands::Actions TavrinApp::menuActions()
{
    MenuCommands::Actions actions{.quit = [this] { quit(); },
                                  .openTimeLog = [this] { openTimeLog(); },
                                  .chooseAndOpen = [this](QWidget* window) { outside_->chooseAndOpen(window); },
                                  .open = [this](const QStringList& locations) { outside_->openAll(locations); }};
    if (updates_->hasFeed()) {
        actions.canCheckForUpdates = [this] { return updates_->canCheck(); };
        actions.checkForUpdates = [this] {
            updateAsked_ = true;
            updates_->check();
        };
    }
    return actions;
}

std::optional<QString> TavrinApp::agentProblem() const
{
    return endpointFile_ ? endpointFile_->problem() : std::nullopt;
}

std::optional<AgentEndpoint> TavrinApp::agentEndpoint() const
{
    return apiServer_ ? apiServer_->endpoint() : std::nullopt;
}

void TavrinApp::open(const QStringList& requests)
{
    outside_->openAll(requests);
}

bool TavrinApp::quit(QuitQuestions questions)
{
    windows_.keepEdits();
    if (questions == QuitQuestions::ask && !confirmQuit())
        return false;
    if (questions == QuitQuestions::skip && fileWindows_.keepDrafts)
        fileWindows_.keepDrafts();
    // Quitting closes every window before the app ends; the file windows'
    // list must not shrink with each one.
    if (fileWindows_.quitAgreed)
        fileWindows_.quitAgreed();
    windows_.closeAll();
    QCoreApplication::quit();
    return true;
}

bool TavrinApp::confirmQuit()
{
    QWidget* parent = windows_.frontWindow();
    return TavrinAppDelegate::confirmQuit({
        .askToSave = [parent](const SavePrompt& prompt) { return AlertQuestion::askToSave(parent, prompt); },
        .confirmAgents =
            [parent](const TavrinAppDelegate::AgentsPrompt& prompt) { return confirmAgents(parent, prompt); },
    });
}
