#include "platform/folder_watcher.h"

#include "platform/background_work.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWatch, "com.brindlecove.Tavrin.watch")

namespace {

// Everything that changes what a folder holds or what a file in it says.
// Folders reached through symbolic links are not followed: they may lie
// outside the roots or lead back into them.
constexpr uint32_t watchedEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

} // namespace

FolderWatcher::FolderWatcher(const QStringList& folders, std::function<void()> onChange, QObject* parent)
    : FolderWatcher(folders, std::move(onChange), Options{}, parent)
{}

FolderWatcher::FolderWatcher(const QStringList& folders, std::function<void()> onChange, Options options,
                             QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange)), m_options(options)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(m_options.latency);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        if (m_pending)
            deliver();
    });

    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        qCWarning(lcWatch) << "cannot watch folders:" << std::strerror(errno);
        return;
    }
    for (const QString& folder : std::as_const(m_options.skipped))
        m_skipped.append(QFile::encodeName(folder));
    // Events of folders already watched wait in the instance until the walk
    // is in, so each is read knowing every watch.
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    m_notifier->setEnabled(false);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
    // The walk keeps the instance open through its own descriptor: a watcher
    // that ends meanwhile closes only its own.
    const int walkFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (walkFd < 0) {
        qCWarning(lcWatch) << "cannot watch folders:" << std::strerror(errno);
        return;
    }
    QList<QByteArray> roots;
    for (const QString& folder : folders)
        roots.append(QFile::encodeName(folder));
    runInBackground(
        this,
        [walkFd, roots, options = m_options, skipped = m_skipped] {
            Watches watches;
            for (const QByteArray& root : roots)
                watchTree(walkFd, root, options, skipped, watches);
            ::close(walkFd);
            return watches;
        },
        [this](Watches watches) { walked(std::move(watches)); });
}

FolderWatcher::~FolderWatcher()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWatcher::walked(Watches watches)
{
    m_watches = std::move(watches);
    m_isReady = true;
    m_notifier->setEnabled(true);
    // Not a change of its own, so the next change is still told at once.
    if (m_onChange)
        m_onChange();
}

void FolderWatcher::watchTree(int fd, const QByteArray& folder, const Options& options,
                              const QList<QByteArray>& skipped, Watches& watches)
{
    if (skipped.contains(folder) || !watchFolder(fd, folder, options, watches))
        return;
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    QList<QByteArray> children;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray child = folder + '/' + name;
        if (entry->d_type == DT_DIR)
            children.append(child);
        else if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type out of the listing.
            struct stat info {};
            if (::lstat(child.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                children.append(child);
        }
    }
    ::closedir(listing);
    for (const QByteArray& child : children)
        watchTree(fd, child, options, skipped, watches);
}

bool FolderWatcher::watchFolder(int fd, const QByteArray& folder, const Options& options, Watches& watches)
{
    if (watches.limited)
        return false;
    if (options.watchLimit > 0 && watches.paths.size() >= options.watchLimit) {
        errno = ENOSPC;
    } else {
        const int wd = ::inotify_add_watch(fd, folder.constData(), watchedEvents);
        if (wd >= 0) {
            watches.paths.insert(wd, folder);
            return true;
        }
    }
    if (errno == ENOSPC) {
        watches.limited = true;
        qCWarning(lcWatch) << "the system's limit of folder watches is reached at" << watches.paths.size()
                           << "folders; folders below" << QFile::decodeName(folder)
                           << "and others are looked at only periodically";
    }
    return false;
}

void FolderWatcher::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    bool watchedNewFolder = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event)) + event->len;
            any = true;
            if (event->mask & IN_IGNORED) {
                m_watches.paths.remove(event->wd);
                continue;
            }
            // A folder made or moved in is watched with all it already holds.
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
                const auto found = m_watches.paths.constFind(event->wd);
                if (found != m_watches.paths.cend()) {
                    watchTree(m_fd, *found + '/' + QByteArray(event->name), m_options, m_skipped, m_watches);
                    watchedNewFolder = true;
                }
            }
        }
    }
    if (any)
        changed();
    // What was written into a new folder before its watch existed sent no
    // event, and the owner may have looked before it was written: one more
    // report once the latency has passed lets it look again.
    if (watchedNewFolder)
        m_pending = true;
}

void FolderWatcher::changed()
{
    if (m_quiet.isActive()) {
        m_pending = true;
        return;
    }
    deliver();
}

void FolderWatcher::deliver()
{
    m_pending = false;
    m_quiet.start();
    if (m_onChange)
        m_onChange();
}

#include "moc_folder_watcher.cpp"
