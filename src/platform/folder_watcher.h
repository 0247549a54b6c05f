#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

// Reports changes anywhere below a few folders: files written, made, removed
// or renamed, in those folders and every folder beneath them, including
// folders made after the watcher started. Reports carry no detail; the owner
// looks again itself. The first change after a quiet spell is reported at
// once and later ones are folded into one report per latency.
//
// The folders are walked and watched on the thread pool, so a large tree
// costs its owner's thread nothing. Once they all are (`isReady`), the
// watcher reports once without starting the latency: what changed in a
// folder before its watch existed sent no event.
//
// The kernel's notify watches are limited per user. When they run out, the
// folders not yet watched are left unwatched, the watcher says it is
// incomplete and logs it once, and its owner's periodic look stands in for it.
// A watcher whose notify instance cannot be made watches nothing and reports
// nothing.
//
// Lives on the thread that made it and reports there; the notify descriptor
// belongs to it alone and closes with it, so no report comes after it ends.
class FolderWatcher : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds latency{500};
        // Stops adding watches at this many, as if the kernel's limit were
        // reached; 0 leaves the kernel's limit alone.
        int watchLimit = 0;
        // Folders below the roots whose changes do not matter: neither they
        // nor anything in them is watched.
        QStringList skipped;
    };

    FolderWatcher(const QStringList& folders, std::function<void()> onChange, QObject* parent = nullptr);
    FolderWatcher(const QStringList& folders, std::function<void()> onChange, Options options,
                  QObject* parent = nullptr);
    ~FolderWatcher() override;

    // The notify instance exists, so changes can be reported.
    bool isWatching() const { return m_fd >= 0; }
    // The first walk of the roots is done and its report out.
    bool isReady() const { return m_isReady; }
    // Every folder below the roots found so far is watched.
    bool isComplete() const { return isWatching() && m_isReady && !m_watches.limited; }
    qsizetype watchCount() const { return m_watches.paths.size(); }

private:
    struct Watches {
        // Watch descriptor -> the folder's path as the file system spells it.
        QHash<int, QByteArray> paths;
        // The kernel's watches, or `Options::watchLimit`, ran out.
        bool limited = false;
    };

    // Adds watches for `folder` and every folder below it to `watches` through
    // the notify instance `fd`; any thread.
    static void watchTree(int fd, const QByteArray& folder, const Options& options, const QList<QByteArray>& skipped,
                          Watches& watches);
    static bool watchFolder(int fd, const QByteArray& folder, const Options& options, Watches& watches);
    void walked(Watches watches);
    void readEvents();
    void changed();
    void deliver();

    std::function<void()> m_onChange;
    Options m_options;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Watches m_watches;
    bool m_isReady = false;
    // `Options::skipped` as the file system spells them.
    QList<QByteArray> m_skipped;
    // Runs for one latency after each report; a change meanwhile waits for it.
    QTimer m_quiet;
    bool m_pending = false;
};
