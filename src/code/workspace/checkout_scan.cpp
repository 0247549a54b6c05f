#include "code/workspace/checkout_scan.h"

#include "git/git_repository.h"
#include "git/working_tree_scanner.h"
#include "platform/background_work.h"
#include "platform/name_order.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>

CheckoutScan::CheckoutScan(FolderWatcher::Options watcher, QObject* parent)
    : QObject(parent), m_watcherOptions(std::move(watcher))
{}

CheckoutScan::~CheckoutScan()
{
    dropInBackground(std::move(m_scanner));
    dropInBackground(std::move(m_scan));
}

void CheckoutScan::open(const QString& root)
{
    close();
    m_scanner = std::make_shared<WorkingTreeScanner>(root);

    // The first scan runs while the watcher sets itself up.
    rescan();

    // A linked worktree keeps its repository elsewhere: commits and branch
    // changes made there are watched too. Objects come and go with every
    // commit and fetch without changing what the workspace shows.
    QStringList watched{root};
    FolderWatcher::Options options = m_watcherOptions;
    if (const auto repository = GitRepository::open(root)) {
        const QString common = QDir::cleanPath((*repository)->commonDir());
        if (!common.startsWith(root + u'/'))
            watched.append(common);
        options.skipped.append(common + QStringLiteral("/objects"));
    }
    m_watcher = std::make_unique<FolderWatcher>(
        watched,
        [this] {
            ++m_looks;
            Q_EMIT diskChanged();
        },
        options);
}

void CheckoutScan::close()
{
    m_watcher.reset();
    // The scanner's caches hold the base commit's files and a stamp for each
    // file of the checkout.
    dropInBackground(std::move(m_scanner));
    // A scan still running belongs to the checkout that goes.
    ++m_generation;
    ++m_looks;
    m_isScanning = false;
    m_rescanPending = false;
    m_isStale = false;
    if (m_base != CodeBase::lastCommit()) {
        m_base = CodeBase::lastCommit();
        Q_EMIT baseChanged();
    }
    if (m_scan) {
        dropInBackground(std::exchange(m_scan, std::nullopt));
        Q_EMIT scanChanged();
    }
    setFailure(std::nullopt);
}

void CheckoutScan::setFailure(const std::optional<QString>& failure)
{
    if (failure == m_failure)
        return;
    Q_EMIT failureChanged(std::exchange(m_failure, failure));
}

std::optional<CodeFile> CheckoutScan::scannedFile(const QString& path) const
{
    if (!m_scan)
        return std::nullopt;
    const auto found = std::ranges::find_if(m_scan->files, [&](const CodeFile& file) { return file.path == path; });
    if (found == m_scan->files.cend())
        return std::nullopt;
    return *found;
}

QList<CodeFile> CheckoutScan::changedFiles() const
{
    QList<CodeFile> changed;
    if (!m_scan)
        return changed;
    for (const CodeFile& file : m_scan->files)
        if (file.isChanged())
            changed.append(file);
    return changed;
}

void CheckoutScan::rescan()
{
    // A watcher that sees every folder tells of each change itself; without
    // one, every rescan may be the only sign of a change.
    if (!m_watcher || !m_watcher->isComplete())
        ++m_looks;
    if (!m_scanner)
        return;
    if (m_isScanning) {
        m_rescanPending = true;
        return;
    }
    m_isScanning = true;
    runInBackground(
        this,
        [scanner = m_scanner, base = m_base] {
            QElapsedTimer clock;
            clock.start();
            auto scan = scanner->scan(base);
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            return std::pair{std::move(scan), seconds};
        },
        [this, generation = m_generation](std::pair<std::expected<TreeScan, GitError>, double> done) {
            apply(std::move(done.first), done.second, generation);
        });
}

void CheckoutScan::setBase(const CodeBase& base)
{
    if (base == m_base)
        return;
    m_base = base;
    Q_EMIT baseChanged();
    // A scan against the old base is not shown.
    if (m_isScanning)
        m_isStale = true;
    rescan();
}

void CheckoutScan::changedHere(const std::function<QList<CodeFile>(const QList<CodeFile>&)>& follow)
{
    ++m_looks;
    if (m_scan) {
        QList<CodeFile> files = follow(m_scan->files);
        const NameOrder order;
        std::stable_sort(files.begin(), files.end(),
                         [&](const CodeFile& a, const CodeFile& b) { return order(a.path, b.path); });
        m_scan->files = std::move(files);
        Q_EMIT scanChanged();
    }
    if (m_isScanning)
        m_isStale = true;
    rescan();
}

void CheckoutScan::apply(std::expected<TreeScan, GitError> scan, double seconds, quint64 generation)
{
    if (generation != m_generation)
        return;
    m_lastDuration = seconds;
    m_isScanning = false;
    // The workspace changed files while this scan ran: its result may miss
    // them, so another scan decides.
    if (m_isStale) {
        m_isStale = false;
        m_rescanPending = false;
        rescan();
        return;
    }
    setFailure(scan ? std::nullopt : std::optional(scan.error().message()));
    const bool changed = scan && *scan != m_scan;
    if (changed) {
        ++m_looks;
        dropInBackground(std::exchange(m_scan, std::move(*scan)));
        Q_EMIT scanChanged();
    } else {
        // The same files again, or none.
        dropInBackground(std::move(scan));
    }
    const bool followed = std::exchange(m_rescanPending, false);
    Q_EMIT applied({.changed = changed, .followed = followed});
    if (followed)
        rescan();
}

#include "moc_checkout_scan.cpp"
