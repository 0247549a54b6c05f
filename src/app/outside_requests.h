#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class AppState;
class QWidget;

// Where files, folders and links handed to Tavrin from outside go: from the
// command line or another start, the Open… dialog and the Open Recent menu. A
// "tavrin" link goes to the window in front, which shows what it names. A
// folder is added to the code section of the window in front. A file of a
// checkout becomes a request to the window whose code section shows that
// checkout (else the window in front), and opens in a window of its own when
// no window took it within `takeWait`; any other file opens in a window of its
// own at once. What exists is added to the desktop's recent files; what does
// not, and a link that does not parse, is refused with a beep and the reason
// in the log. Nothing here starts a program, makes a worktree or switches a
// branch.
class OutsideRequests {
public:
    struct Hooks {
        // The state of the window in front, brought forward; with no window
        // open, the state of one about to open.
        std::function<AppState&()> frontState;
        // The state of the window whose code section shows the checkout,
        // brought forward; else as `frontState`.
        std::function<AppState&(const QString& checkout)> stateShowing;
        // Opens a file in a window of its own.
        std::function<void(const QString& path)> openFileWindow;
        // Whether a file window would offer a kept draft of the file: a file
        // gone from disk then still opens, as its draft.
        std::function<bool(const QString& path)> hasFileWindowDraft;
        // Runs `then` on the interface thread once `wait` has passed.
        std::function<void(std::chrono::milliseconds wait, std::function<void()> then)> after;
        // Tells the user that a location was refused.
        std::function<void()> alert;
        // The desktop's list of recent files.
        QString recentList;
    };

    // How long a window has to take a file before it opens on its own.
    static constexpr std::chrono::seconds takeWait{6};

    // Without a window to act on nothing is routed.
    explicit OutsideRequests(Hooks hooks);

    // A location that starts with a scheme is an address; anything else a
    // path.
    static bool isAddress(const QString& location);

    // Each location in order: a link, else a path or file address.
    void openAll(const QStringList& locations);
    // A file that exists: a request to its checkout's window, else a window
    // of its own.
    void openFile(const QString& path);
    // The open dialog over `parent`: any files and folders, several at once,
    // go to `openAll`; a cancel does nothing.
    void chooseAndOpen(QWidget* parent);

private:
    void refuse(const QString& location, const QString& reason);

    Hooks m_hooks;
};
