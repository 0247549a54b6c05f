#pragma once

#include "git/code_base.h"
#include "git/git_error.h"
#include "git/tree_scan.h"
#include "platform/folder_watcher.h"

#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class WorkingTreeScanner;

// The current checkout's tree scan and the folder watcher that asks for the
// next one. Scans run on the pool and are applied here, on the interface
// thread, only while the checkout they were started for is still the current
// one.
class CheckoutScan : public QObject {
    Q_OBJECT

public:
    // What one applied scan brought.
    struct Applied {
        // The scan differs from the one before.
        bool changed = false;
        // Another scan was asked for while this one ran and starts now.
        bool followed = false;
    };

    explicit CheckoutScan(FolderWatcher::Options watcher, QObject* parent = nullptr);
    ~CheckoutScan() override;

    // Forgets the scan and starts on `root`: its first scan, then a watcher
    // of the checkout and of its repository's folder when that lies
    // elsewhere.
    void open(const QString& root);
    // Forgets the scan; nothing is scanned or watched until the next open.
    void close();

    const std::optional<TreeScan>& scan() const { return m_scan; }
    // The scan's entry for `path`.
    std::optional<CodeFile> scannedFile(const QString& path) const;
    // The scan's files that differ from the base, in scan order.
    QList<CodeFile> changedFiles() const;
    // Starts a scan, or asks for one more after the running one.
    void rescan();
    // The workspace changed the checkout's files itself: `follow` turns the
    // scan's files into what they are now, shown at once in the scan's order
    // ahead of the rescan this starts. A scan that was running is not
    // trusted.
    void changedHere(const std::function<QList<CodeFile>(const QList<CodeFile>&)>& follow);
    bool isScanning() const { return m_isScanning; }
    // What the scans compare the working tree with; the last commit for
    // every checkout opened. A new base rescans; the same one changes nothing.
    const CodeBase& base() const { return m_base; }
    void setBase(const CodeBase& base);
    // Why the last scan of the checkout failed (a damaged repository), while
    // the scan before it stays shown; none once a scan succeeds again.
    const std::optional<QString>& failure() const { return m_failure; }
    // Seconds the last scan took.
    double lastDuration() const { return m_lastDuration; }
    const FolderWatcher* watcher() const { return m_watcher.get(); }
    // Counts checkouts opened and closed, so work started for an earlier
    // one is known.
    quint64 generation() const { return m_generation; }
    // Counts the signs that the checkout's files may have changed: a
    // checkout opened or closed, a change the watcher saw or the workspace
    // made, a scan that differs, and every rescan asked for while the watcher
    // does not see every folder. What was worked out from the files while it
    // stays the same is as current as the files; a rescan that finds nothing
    // new leaves it.
    quint64 looks() const { return m_looks; }

Q_SIGNALS:
    void scanChanged();
    void baseChanged();
    // A scan of the current checkout was applied.
    void applied(CheckoutScan::Applied applied);
    // Something changed below a watched folder.
    void diskChanged();
    // The failure changed from `previous` to what `failure()` says now.
    void failureChanged(const std::optional<QString>& previous);

private:
    void apply(std::expected<TreeScan, GitError> scan, double seconds, quint64 generation);
    void setFailure(const std::optional<QString>& failure);

    FolderWatcher::Options m_watcherOptions;
    std::shared_ptr<WorkingTreeScanner> m_scanner;
    std::unique_ptr<FolderWatcher> m_watcher;
    std::optional<TreeScan> m_scan;
    CodeBase m_base = CodeBase::lastCommit();
    bool m_isScanning = false;
    bool m_rescanPending = false;
    // The running scan started before the workspace changed the files itself.
    bool m_isStale = false;
    double m_lastDuration = 0;
    quint64 m_generation = 0;
    quint64 m_looks = 0;
    std::optional<QString> m_failure;
};
