#pragma once

#include "agentapi/agent_api.h"
#include "agentapi/agent_endpoint.h"
#include "app/agent_hand_in.h"
#include "app/menu_commands.h"
#include "app/save_before_quit.h"
#include "app/startup_host.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AgentWindow;
class AppState;
class AppWide;
class DesktopEntryActions;
class EndpointFileKeeper;
class HeadlessSessions;
class LocalAPIServer;
class MenuBarClock;
class NotificationRouter;
class OutsideRequests;
class ModelContext;
class QWidget;
class RepoLinks;
class SignedGrants;
class TimeKeeper;
class Updates;

// What the app asks of the bench windows, which are built in a library above
// it; main.cpp lends them once both exist.
struct BenchWindowHooks {
    // Opens the windows of the last run where they were, or one new window.
    std::function<void()> openWindows;
    // The state of the window to act on, brought to the front; with no window
    // open, the state of one about to open.
    std::function<AppState&()> frontState;
    // The state of the window whose code section shows the checkout, brought
    // to the front; else as `frontState`.
    std::function<AppState&(const QString& checkout)> stateShowing;
    // The window the quit questions are asked over; none with no window open.
    std::function<QWidget*()> frontWindow;
    // Hands every edit typed but not yet stored to the store, before the quit
    // questions look at what is unsaved.
    std::function<void()> keepEdits;
    // Once quitting is agreed: the windows keep what they showed and close.
    std::function<void()> closeAll;
};

// What the app asks of the windows of files opened on their own, which are
// built in a library above it; main.cpp lends them once both exist.
struct FileWindowHooks {
    // Opens the file in its own window, or brings forward the one it has.
    std::function<void(const QString& path)> open;
    // Whether a draft of the file's unsaved text is kept, to be offered in its
    // window even when the file is gone.
    std::function<bool(const QString& path)> hasDraft;
    // Reopens the files whose windows were open at the last quit.
    std::function<void()> restore;
    // The windows' edits not yet on disk, for the quit to ask about.
    std::function<QList<UnsavedEdit>()> unsavedEdits;
    // Once quitting is agreed, after the quit questions settled every edit:
    // the windows close without asking again, and the list of open files
    // stays as it is for the next launch.
    std::function<void()> quitAgreed;
    // Before a quit that asks nothing: the windows' edits are kept as drafts,
    // offered again when their files next open.
    std::function<void()> keepDrafts;
};

// The application object: made once per process, it wires the app together in
// a fixed order (fonts, store, app-wide settings, the app's own window state,
// the window memory pruned, the clock, the start-up work on the store, the
// agents' local API outside the test host, then the update check, which stays
// idle under the test host) and owns all of it until the process ends.
class TavrinApp : public QObject {
    Q_OBJECT

public:
    TavrinApp();
    ~TavrinApp() override;

    void setBenchWindows(BenchWindowHooks hooks) { m_windows = std::move(hooks); }
    // The quit asks about the file windows' edits after the code tabs'.
    void setFileWindows(FileWindowHooks hooks);

    // Opens the bench windows.
    void showFirstWindow();
    // Told by the first bench window when it has painted: the tray's clock is
    // made and the start-up work on the store begins. When TAVRIN_EXIT_AFTER_FIRST_WINDOW is set (the
    // start-up benchmark), prints "first window shown" at once and "start-up
    // work done" once the work is done, and quits.
    void firstWindowPainted();

    // Links and files from outside, from the command line or another start;
    // brings a window to the front.
    void open(const QStringList& requests);

    // Whether the quit asks its questions first: the session's request to end
    // the app (SIGTERM) means now, and nobody may be there to answer.
    enum class QuitQuestions { ask, skip };
    // Keeps the edits typed so far, asks the quit questions unless told not
    // to and, when they say yes, closes the windows, which keep what they
    // showed for the next start, and ends the app; false when the user stays.
    bool quit(QuitQuestions questions = QuitQuestions::ask);
    // From here on an end by exit() past the quit, as Qt's when the display
    // goes, still writes the drafts of the edits typed in the last moment.
    // Called once the app is built, so that what the drafts need outlives it.
    void keepDraftsAtExit();
    // The menu commands every window offers beside its own.
    MenuCommands::Actions menuActions();

    // The single "Time" window with the time log, brought to the front.
    void openTimeLog();
    // The tray clock while "showsMenuBarClock" is on; none otherwise.
    MenuBarClock* menuBarClock() const { return m_menuBarClock.get(); }

    // Why coding agents cannot reach the app; none while they can.
    std::optional<QString> agentProblem() const;
    // Where the local agent API listens; none before it listens, or without
    // one (under the test host).
    std::optional<AgentEndpoint> agentEndpoint() const;

    // Where finished and failed hand-ins are told to the user's phones; the
    // bench installs it beside the phone link.
    void setTellPhone(AgentHandIn::TellPhone tellPhone) { m_tellPhone = std::move(tellPhone); }

    AppWide& wide() const { return *m_wide; }
    AppState& appState() const { return *m_appState; }
    ModelContext& context() const { return *m_context; }
    TimeKeeper& clock() const { return *m_clock; }

Q_SIGNALS:
    void agentProblemChanged();

private:
    enum class ThenQuit { no, yes };

    StartupHost startupHost() const { return m_underTestHost ? StartupHost::testHost : StartupHost::app; }
    bool confirmQuit();
    void runStartupSteps(ThenQuit thenQuit);
    // Puts the tray clock in or takes it out, as the setting says.
    void followMenuBarClockSetting();
    void showBench();
    // The front bench window's state for the agent API, brought forward; none
    // before the bench windows are lent.
    std::unique_ptr<AgentWindow> frontAgentWindow();
    // The window showing the checkout, else the one in front, brought forward.
    AppState& stateShowing(const QString& checkout);
    HTTPResponse handIn(const AgentAPI::Call& call);
    // The service watch follows the watched platforms cached in the store;
    // outside the test host, clicked notifications open in the bench windows.
    void installServiceWatch();
    // The quit asks about the code tabs' edits; links and files from outside
    // open in the bench windows, or in windows of their own.
    void installOutsideRequests();
    // Claude Code runs its tools without asking only in the repositories the
    // user's signed grant names; quitting counts the agents in terminals and
    // behind the chats.
    void installAgents();

    bool m_underTestHost;
    AgentHandIn::TellPhone m_tellPhone;
    bool m_updateAsked = false;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<AppWide> m_wide;
    std::unique_ptr<AppState> m_appState;
    // The app's own window state as the agent API reads it.
    std::unique_ptr<AgentWindow> m_agentWindow;
    std::unique_ptr<TimeKeeper> m_clock;
    // Outside the test host only; answers over the store, the clock and the app-wide state.
    std::unique_ptr<LocalAPIServer> m_apiServer;
    // While the API listens; the window shows its problem.
    std::unique_ptr<EndpointFileKeeper> m_endpointFile;
    std::unique_ptr<Updates> m_updates;
    // Signs the language-tools answers the file windows store, and the
    // agents' grants.
    std::unique_ptr<SignedGrants> m_grants;
    // The headless agent sessions of the chat and the phone.
    std::unique_ptr<HeadlessSessions> m_chats;
    BenchWindowHooks m_windows;
    FileWindowHooks m_fileWindows;
    std::unique_ptr<OutsideRequests> m_outside;
    std::unique_ptr<MenuBarClock> m_menuBarClock;
    // Outside the test host only: the linked repositories, as the actions of
    // the app's desktop entry.
    std::unique_ptr<RepoLinks> m_repoLinks;
    std::unique_ptr<DesktopEntryActions> m_desktopActions;
    // Outside the test host only: opens what a clicked notification is about.
    std::unique_ptr<NotificationRouter> m_notificationRouter;
    QPointer<QWidget> m_timeLog;
    QList<std::function<void()>> m_startupSteps;
    // Told over the first window at the launch that set a damaged store aside.
    std::optional<QString> m_setAsideNotice;
};
