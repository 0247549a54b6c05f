/*
 * Builds the app's long-lived objects in the constructor, then leaves the rest to events:
 * showFirstWindow opens the bench windows, and the first paint sets off the queued store work, one
 * step per turn of the event loop. The windows are reached through two sets of hooks lent after
 * construction, so the lambdas made here look the hooks up when they run, not when they are made.
 * Quitting settles the edits first and closes the windows after; an exit that goes past it has a
 * handler of its own that writes the drafts.
 */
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
#include "app/shell_log.h"
#include "app/store_container.h"
#include "app/store_set_aside_notice.h"
#include "app/tavrin_app_delegate.h"
#include "app/tavrin_scene_root.h"
#include "app/updates.h"
#include "app/window_memory.h"
#include "code/workspace/drafts.h"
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
#include "terminal/terminal_sessions.h"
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
#include <cstdlib>
#include <utility>

namespace {

// The app whose drafts an exit() writes; none once it is gone.
TavrinApp* draftsKeptAtExit = nullptr;

bool confirmEnding(QWidget* parent, const TavrinAppDelegate::QuitPrompt& prompt)
{
    // Only index 0, the Quit button, is a yes; every other answer keeps the app running.
    return AlertQuestion::ask(parent, prompt.message, prompt.informativeText,
                              {{QStringLiteral("Quit"), QMessageBox::AcceptRole},
                               {QStringLiteral("Cancel"), QMessageBox::RejectRole}},
                              1) == 0;
}

} // namespace

TavrinApp::TavrinApp() : m_underTestHost(TestHost::isRunning())
{
    registerBundledFonts();
    // A task handed to an agent gets a branch named for it first.
    AgentHandoff::setBranchNamer(&BranchNaming::name);
    StoreContainer::Opened store = StoreContainer::makeContainer();
    // Members are destroyed in the reverse of their order in the header, so the context, declared
    // ahead of the objects built over it, outlives them. A new member that uses the context must
    // be declared below it.
    m_context = std::move(store.context);
    // Under the test host this is a private suite that starts empty.
    Defaults& defaults = Defaults::standard();
    m_wide = std::make_unique<AppWide>(defaults);
    m_appState = std::make_unique<AppState>(*m_wide, std::nullopt, std::nullopt);
    // Needs the app-wide settings for the time of the set-aside, so it comes after them. No window
    // exists yet; the text waits in the member until showFirstWindow.
    m_setAsideNotice = StoreSetAsideNotice::text(store.origin, m_wide->storeSetAsideAt());
    if (!m_underTestHost)
        WindowMemory::prune(defaults, QDateTime::currentDateTimeUtc());
    m_clock = TimeKeeper::forApplication(*m_context, defaults);
    // The start-up work on the store waits for the first window's paint.
    m_startupSteps = prepareBenchSteps(*m_context, defaults, startupHost(), store.origin);
    // Ctrl+= grows the text in every window, as "Bigger" does.
    NavigationControls::monitorCommandEquals([wide = m_wide.get()] { wide->stepTextScale(TextScale::step); });
    // This wraps the app's own state once and for all, while the API's window hook below wraps
    // whichever bench window is in front at each request.
    m_agentWindow = std::make_unique<BenchAgentWindow>(*m_appState);
    if (!m_underTestHost) {
        // Every request the server accepts counts as the agent's contact, whatever the router answers;
        // only a read leaves the settings file alone.
        AgentAPI services{.context = m_context.get(),
                          .clock = m_clock.get(),
                          .changes = &m_wide->agentChanges(),
                          .rollups = [context = m_context.get()] { return projectRollups(*context); },
                          .appState = m_agentWindow.get(),
                          .window = [this] { return frontAgentWindow(); },
                          .handIn = [this](const AgentAPI::Call& call) { return handIn(call); }};
        // The request handler holds plain pointers to the context, the clock and the app-wide
        // state. The server is declared after all three, so it is gone before they are.
        m_apiServer = std::make_unique<LocalAPIServer>(
            [wide = m_wide.get(), route = AgentAPI::requestHandler(std::move(services))](const HTTPRequest& request) {
                // GET counts as a read and any other method as a change, so a POST the router then
                // refuses is still noted as a change.
                wide->noteAgentContact(QDateTime::currentDateTimeUtc(), request.method == QLatin1String("GET")
                                                                            ? AppWide::AgentRequest::read
                                                                            : AppWide::AgentRequest::change);
                return route(request);
            });
        m_apiServer->start();
        // Active files of the last run tell agents of files no one has open now.
        AgentSignal::clearActiveFiles();
        // Asked only after start, as there is no endpoint before the server listens. Without one
        // no keeper is made, and m_endpointFile stays null.
        if (const auto& endpoint = m_apiServer->endpoint())
            m_endpointFile = std::make_unique<EndpointFileKeeper>(*endpoint);
    }
    if (!m_underTestHost) {
        m_repoLinks = std::make_unique<RepoLinks>(defaults);
        m_desktopActions = std::make_unique<DesktopEntryActions>(*m_repoLinks, DesktopEntryActions::installedPath(),
                                                                QCoreApplication::applicationFilePath());
    }
    m_updates = std::make_unique<Updates>(defaults, m_wide->transport(), startupHost());
    connect(m_wide.get(), &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::showsMenuBarClock)
            followMenuBarClockSetting();
        // Only a clock that is already there has to be told; one made later is given the current
        // theme when it is built.
        if (field == AppWide::Field::systemTheme && m_menuBarClock)
            m_menuBarClock->setDesktopTheme(m_wide->systemTheme());
    });
    // These go in this order: installOutsideRequests makes the signed grants, and installAgents
    // captures a pointer to them. The other way round that pointer would be null, and every
    // checkout would be answered with "ask".
    installOutsideRequests();
    installAgents();
    installServiceWatch();
}

// Defined here and not in the header because the unique_ptr members can only delete types that are
// complete, and the header merely declares them.
TavrinApp::~TavrinApp()
{
    // The exit handler may run after the app is destroyed; with the pointer cleared it finds no
    // app and does nothing.
    if (draftsKeptAtExit == this)
        draftsKeptAtExit = nullptr;
}

void TavrinApp::keepDraftsAtExit()
{
    // The drafts' threads are made first, so that, made before the handler
    // is registered, they are destroyed after the handler has run.
    Drafts::finishWrites();
    draftsKeptAtExit = this;
    // As a static this registers the handler once per process, however often the method is called,
    // while the pointer above is set at each call. std::atexit gives 0 on success, hence the
    // comparison at the end.
    static const bool registered = std::atexit([] {
        // Taking the pointer out while reading it means the drafts are written at most once.
        if (TavrinApp* const app = std::exchange(draftsKeptAtExit, nullptr)) {
            if (SaveBeforeQuit::codeTabs) {
                for (const UnsavedEdit& edit : SaveBeforeQuit::codeTabs())
                    edit.keepDraft();
            }
            if (app->m_fileWindows.keepDrafts)
                app->m_fileWindows.keepDrafts();
        }
    }) == 0;
    if (!registered)
        qCWarning(lcShell, "the drafts could not be set to be written at an exit");
}

void TavrinApp::installOutsideRequests()
{
    m_grants = std::make_unique<SignedGrants>(Keychain());
    // A hook of the whole process, not of this object: both the quit questions and the exit
    // handler reach the code tabs' edits through it.
    SaveBeforeQuit::codeTabs = &SaveBeforeQuit::codeTabEdits;
    // Runs in the constructor, before any window hooks are lent, which works because each lambda
    // reads them at the call. The bench's frontState is called unchecked, and an empty
    // std::function throws, so setBenchWindows has to come before the first request from outside.
    m_outside = std::make_unique<OutsideRequests>(OutsideRequests::Hooks{
        .frontState = [this]() -> AppState& { return m_windows.frontState(); },
        .stateShowing = [this](const QString& checkout) -> AppState& { return stateShowing(checkout); },
        .openFileWindow =
            [this](const QString& path) {
                if (m_fileWindows.open)
                    m_fileWindows.open(path);
            },
        .hasFileWindowDraft = [this](const QString& path) {
            // Until the file windows are lent, no file counts as having a draft.
            return m_fileWindows.hasDraft && m_fileWindows.hasDraft(path);
        },
        .after = [](std::chrono::milliseconds wait,
                    std::function<void()> then) { QTimer::singleShot(wait, qApp, std::move(then)); },
        .alert = [] { QApplication::beep(); },
        .recentList = RecentDocuments::standardPath(),
    });
}

void TavrinApp::setFileWindows(FileWindowHooks hooks)
{
    m_fileWindows = std::move(hooks);
    // Copied from the member because `hooks` has been moved from by now. It is a separate copy, so
    // a later change to m_fileWindows has to be repeated here to reach the quit questions.
    SaveBeforeQuit::fileWindows = m_fileWindows.unsavedEdits;
}

void TavrinApp::installAgents()
{
    // The terminal sessions are the whole process's and may outlive the app:
    // without its grants they ask, as with no app.
    const auto commandsIn = [grants = QPointer(m_grants.get())](const QString& checkout) {
        // Built anew for each question from the settings and grants of that moment, so no answer
        // is held here.
        return grants ? CommandsAllowed(Defaults::standard(), *grants).commands(checkout)
                      : CommandsAllowed::Commands::ask;
    };
    ClaudeSessions::shared().commandsIn = commandsIn;
    m_wide->setGrants(m_grants.get());
    // The chats get the same rule as the terminal sessions, so a checkout is treated alike in
    // both.
    m_chats = std::make_unique<HeadlessSessions>(HeadlessSessions::Host::standard(commandsIn));
    m_wide->setChats(m_chats.get());
    TavrinAppDelegate::busyTerminalAgents = [] { return ClaudeSessions::shared().busyAgents(); };
    // This callback is static and can outlive the app; once the chats are gone the QPointer is
    // null and the list of busy agents is empty.
    TavrinAppDelegate::busyHeadlessAgents = [chats = QPointer(m_chats.get())] {
        return chats ? chats->busyAgents() : QStringList();
    };
    // The checkouts' shells end with the app, whichever window showed them.
    TavrinAppDelegate::runningTerminalPrograms = [] { return TerminalSessions::shared().runningPrograms(); };
    // An agent that finished its turn or asks something is told on the
    // desktop; a click leads to its checkout.
    connect(&ClaudeSessions::shared(), &ClaudeSessions::announce, this,
            [](const QString& title, const QString& body, const QString& checkout) {
                // Nothing here uses the app. It is given to connect only as the context, so the
                // connection to the process-wide sessions ends with it.
                Notifier::shared().post(title, body, NotificationDestination::toCheckout(checkout));
            });
}

std::unique_ptr<AgentWindow> TavrinApp::frontAgentWindow()
{
    if (!m_windows.frontState)
        return nullptr;
    // A new wrapper at each call, since another window may be in front by the next request. Asking
    // for the front state also brings that window forward.
    return std::make_unique<BenchAgentWindow>(m_windows.frontState());
}

HTTPResponse TavrinApp::handIn(const AgentAPI::Call& call)
{
    // The parts are gathered at each call, so a forge list or a phone hook set after the
    // constructor is still the one used.
    return AgentHandIn::handle(call.request.body, call.client,
                               {.context = m_context.get(),
                                .forges = m_wide->forges(),
                                .handoffs = HandoffStore::of(m_wide->defaults()).handoffs(),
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
                                .tellPhone = m_tellPhone});
}

AppState& TavrinApp::stateShowing(const QString& checkout)
{
    // Falls back to the front window only when no stateShowing hook was lent; a lent hook does its
    // own falling back when no window shows the checkout.
    return m_windows.stateShowing ? m_windows.stateShowing(checkout) : m_windows.frontState();
}

void TavrinApp::installServiceWatch()
{
    // Hands over the whole list each time, so the caller need not work out what was added or
    // removed.
    const auto follow = [this] { m_wide->serviceWatch().setWatched(watchedServices(*m_context)); };
    // Only a change to the cached platforms is worth a new read of them.
    connect(m_context.get(), &ModelContext::changed, this, [this, follow] {
        const auto& touched = m_context->touchedObjects();
        // Compares the description objects by address. A change that touched only tasks, say,
        // matches nothing and leaves the watch as it was; one TavrinService among many objects is
        // enough to read the list again.
        if (std::ranges::any_of(touched, [](const ModelObject* object) {
                return &object->entity() == &TavrinService::entityDescription();
            }))
            follow();
    });
    // The signal tells only of later changes, so the platforms already in the store are handed
    // over here. This happens under the test host too.
    follow();
    if (m_underTestHost)
        return;
    m_notificationRouter = std::make_unique<NotificationRouter>(
        Notifier::shared(),
        NotificationRouter::Hooks{
            .frontState = [this]() -> AppState& { return m_windows.frontState(); },
            .stateShowing = [this](const QString& checkout) -> AppState& { return stateShowing(checkout); },
        });
}

// Meant for a single call: a second one would connect the handlers again and tell each update
// twice. The connections come before the windows open, so nothing signalled meanwhile is missed.
void TavrinApp::showFirstWindow()
{
    // A newer version is always told; "up to date" only when the user asked.
    connect(m_updates.get(), &Updates::checked, this, [this](const Updates::Found& found) {
        if (found.outcome == Updates::Outcome::newer)
            m_wide->showReadStatus(QStringLiteral("Tavrin %1 is out. Install it with your system's package manager.")
                                      .arg(found.version.toString()));
        else if (m_updateAsked)
            m_wide->showReadStatus(QStringLiteral("Tavrin is up to date."));
        // Cleared after every check, whatever it found, so that the next one the user did not ask
        // for does not answer as if they had.
        m_updateAsked = false;
    });
    if (m_endpointFile)
        connect(m_endpointFile.get(), &EndpointFileKeeper::problemChanged, this, &TavrinApp::agentProblemChanged);
    m_windows.openWindows();
    // Comes after the windows open so that there can be one to show it over; with no front window
    // the box simply has no parent.
    if (m_setAsideNotice)
        StoreSetAsideNotice::show(m_windows.frontWindow ? m_windows.frontWindow() : nullptr, *m_setAsideNotice);
    // A start at login brings back the bench, not the files left open.
    if (m_fileWindows.restore && !LoginItem::launchedAtLogin(QCoreApplication::arguments()))
        m_fileWindows.restore();
}

void TavrinApp::firstWindowPainted()
{
    // Being set is enough: even an empty value counts.
    const bool exits = qEnvironmentVariableIsSet("TAVRIN_EXIT_AFTER_FIRST_WINDOW");
    if (exits) {
        std::fputs("first window shown\n", stdout);
        // Output to a pipe is buffered, so without the flush whoever measures the start would see
        // the line late.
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
        // Each turn takes one step off the list and then books the next turn, so the calls do not
        // nest. With three steps, turns one to three run them and the fourth finds the list empty,
        // which is where the quit happens if it was asked for. The list shrinks before its step
        // runs, so no step runs twice.
        if (!m_startupSteps.isEmpty()) {
            m_startupSteps.takeFirst()();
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
    // Can be called at any time and as often as needed: with the setting off the clock goes, with
    // it on and a clock present nothing happens. Both the first paint and each change of the
    // setting come through here.
    if (!m_wide->showsMenuBarClock()) {
        m_menuBarClock.reset();
        return;
    }
    if (m_menuBarClock)
        return;
    m_menuBarClock = std::make_unique<MenuBarClock>(
        *m_clock,
        TimePanel::Actions{
            .openLog = [this] { openTimeLog(); }, .showBench = [this] { showBench(); }, .quit = [this] { quit(); }},
        [wide = m_wide.get()](QWidget& window) { new TavrinSceneRoot(window, *wide); }, m_wide->systemTheme());
    // The linked repositories, as the desktop's menu of the app lists them.
    m_menuBarClock->repositories = [] {
        QList<MenuBarClock::Repository> repositories;
        // Read afresh whenever the clock asks, so a repository linked since then is listed too.
        for (const TavrinAppDelegate::DockEntry& entry : TavrinAppDelegate::dockEntries())
            repositories.append({entry.name, entry.path});
        return repositories;
    };
    // Takes the same way as links and files from outside.
    m_menuBarClock->openRepository = [this](const QString& path) { m_outside->openAll({path}); };
}

void TavrinApp::openTimeLog()
{
    // The window deletes itself on closing, which turns this QPointer null; the next call then
    // builds a new one. While it is open, the same window is used again.
    if (!m_timeLog) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("time-log"));
        window->setWindowTitle(QStringLiteral("Time"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new TimeLogView(*m_clock, window);
        layout->addWidget(view);
        window->setMinimumSize(view->minimumSizeHint());
        window->resize(760, 560);
        new TavrinSceneRoot(*window, *m_wide);
        CloseKeys::install(*window);
        m_timeLog = window;
    }
    m_timeLog->show();
    // For a window already open, show changes nothing; raising and activating are what bring it
    // out from behind the others.
    m_timeLog->raise();
    m_timeLog->activateWindow();
}

// Calls frontState for its effect on the windows alone and drops the state it returns.
void TavrinApp::showBench()
{
    // The front window comes forward; with none, as after a start at login,
    // a new one opens.
    if (m_windows.frontState)
        (void)m_windows.frontState();
}

MenuCommands::Actions TavrinApp::menuActions()
{
    MenuCommands::Actions actions{.quit = [this] { quit(); },
                                  .openTimeLog = [this] { openTimeLog(); },
                                  .chooseAndOpen = [this](QWidget* window) { m_outside->chooseAndOpen(window); },
                                  .open = [this](const QStringList& locations) { m_outside->openAll(locations); }};
    // Without a feed both update actions stay unset.
    if (m_updates->hasFeed()) {
        actions.canCheckForUpdates = [this] { return m_updates->canCheck(); };
        actions.checkForUpdates = [this] {
            // Set before the check starts, so that the handler in showFirstWindow sees it however
            // soon the result comes.
            m_updateAsked = true;
            m_updates->check();
        };
    }
    return actions;
}

std::optional<QString> TavrinApp::agentProblem() const
{
    // With no keeper, as under the test host, no problem is reported.
    return m_endpointFile ? m_endpointFile->problem() : std::nullopt;
}

std::optional<AgentEndpoint> TavrinApp::agentEndpoint() const
{
    return m_apiServer ? m_apiServer->endpoint() : std::nullopt;
}

void TavrinApp::open(const QStringList& requests)
{
    m_outside->openAll(requests);
}

bool TavrinApp::quit(QuitQuestions questions)
{
    // Comes before the questions, which would otherwise miss text still being typed. Cancelling
    // after this returns with every window open and nothing lost.
    m_windows.keepEdits();
    if (questions == QuitQuestions::ask && !confirmQuit())
        return false;
    // Stands in for the questions: when they were asked, they have already settled these edits,
    // and no drafts are needed.
    if (questions == QuitQuestions::skip && m_fileWindows.keepDrafts)
        m_fileWindows.keepDrafts();
    // Quitting closes every window before the app ends; the file windows'
    // list must not shrink with each one.
    if (m_fileWindows.quitAgreed)
        m_fileWindows.quitAgreed();
    m_windows.closeAll();
    // Only asks the event loop to end, so the caller still gets its answer. The windows are closed
    // by then and have kept what they showed.
    QCoreApplication::quit();
    return true;
}

bool TavrinApp::confirmQuit()
{
    // One parent serves all the questions of this quit; it is null with no window open. Running
    // agents and running programs share the same Quit or Cancel box, while unsaved edits have a
    // question of their own.
    QWidget* parent = m_windows.frontWindow();
    const auto confirm = [parent](const TavrinAppDelegate::QuitPrompt& prompt) {
        return confirmEnding(parent, prompt);
    };
    return TavrinAppDelegate::confirmQuit({
        .askToSave = [parent](const SavePrompt& prompt) { return AlertQuestion::askToSave(parent, prompt); },
        .confirmAgents = confirm,
        .confirmPrograms = confirm,
    });
}

#include "moc_tavrin_app.cpp"
