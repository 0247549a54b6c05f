#pragma once

#include <QList>
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

// The session's request to end the app: SIGTERM, as a logout, a shutdown or
// `kill` sends it, SIGHUP, as the terminal the app was started from sends
// when it closes, and SIGINT and SIGQUIT, as that terminal's Ctrl+C and
// Ctrl+\ send; a signal ignored when the app started stays ignored. The
// signal only wakes the event loop, which then quits the way the app's Quit
// command does, without its questions: edits are kept and the open windows
// remembered for the next start, and everything hooked to the quit still
// runs (the clock closes its run, the agent endpoint file goes). One per
// process.
class TerminationSignal : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignal(QObject* parent = nullptr);
    // Puts the default handling back and closes the wake-up pipe.
    ~TerminationSignal() override;

    // The app's own quit, once the app can run it; until then a request
    // ends the loop that is running and waits for the main loop.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    // Runs the application's main loop. A request that came before it ran
    // (while the start waited on a keychain in a loop of its own) ended only
    // the loop that waited then; the main loop ends as soon as it runs, the
    // app's way, so what is hooked to the quit still saves.
    int exec();

private:
    void quit();

    std::function<void()> m_quit;
    bool m_requested = false;
    // The signals handled here, to hand back at the end.
    QList<int> m_caught;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};
