#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class AppState;
class AppWide;
class EndpointFileKeeper;
class LocalAPIServer;
class ModelContext;
class ShellWindow;
class TimeKeeper;
class Updates;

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

    // Shows the main window. When TAVRIN_EXIT_AFTER_FIRST_WINDOW is set (the
    // start-up benchmark), prints "first window shown" once it is on screen
    // and quits.
    void showFirstWindow();

    // Links and files from outside, from the command line or another start;
    // brings the window to the front.
    void open(const QStringList& requests);

    AppWide& wide() const { return *wide_; }
    AppState& appState() const { return *appState_; }

private:
    bool confirmQuit();

    bool underTestHost_;
    bool updateAsked_ = false;
    std::unique_ptr<ModelContext> context_;
    std::unique_ptr<AppWide> wide_;
    std::unique_ptr<AppState> appState_;
    std::unique_ptr<TimeKeeper> clock_;
    // Outside the test host only; answers over the store, the clock and the app-wide state.
    std::unique_ptr<LocalAPIServer> apiServer_;
    // While the API listens; the window shows its problem.
    std::unique_ptr<EndpointFileKeeper> endpointFile_;
    std::unique_ptr<Updates> updates_;
    std::unique_ptr<ShellWindow> window_;
};
