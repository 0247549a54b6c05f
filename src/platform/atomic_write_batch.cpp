#include "platform/atomic_write_batch.h"

#include <QHash>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <latch>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// From this many files on, the batch syncs the file systems they are on
// instead of each file: each sync of a new file commits the file system's
// journal, and syncs beyond the ones that wait together (one a syncing
// thread) queue up for the next commit.
constexpr qsizetype fileSystemSyncFrom = 32;

// A new file's name: the target's, a mark, then random letters and digits.
constexpr char temporaryMark[] = ".tavrin-";
constexpr qsizetype temporaryRandom = 6;
constexpr qsizetype temporarySuffixSize = qsizetype(sizeof temporaryMark) - 1 + temporaryRandom;

// Makes a new file named `stem` and random letters and digits, trying names
// until one is free, and opens it for writing; -1 with errno set when it
// cannot. `path` is the name it got.
int atomicWriteOpen(const QByteArray& stem, QByteArray& path, mode_t mode)
{
    static constexpr char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem;
        for (qsizetype at = 0; at < temporaryRandom; ++at)
            path += characters[QRandomGenerator::global()->bounded(int(sizeof characters) - 1)];
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

QString atomicWriteMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Threads that wait on the disk: a sync costs the disk's time, not the
// processor's, and the file system joins syncs that wait together into one
// journal commit, so many at once finish in about the time of one.
QThreadPool& atomicWriteSyncers()
{
    static QThreadPool& syncers = []() -> QThreadPool& {
        static QThreadPool pool;
        pool.setMaxThreadCount(32);
        return pool;
    }();
    return syncers;
}

QByteArray atomicWriteFolder(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.first(slash);
}

// Runs `work` for every index below `count`, many at once; the calling thread
// takes its share.
void atomicWriteEach(qsizetype count, const std::function<void(qsizetype)>& work)
{
    if (count <= 1) {
        if (count == 1)
            work(0);
        return;
    }
    std::atomic<qsizetype> next{0};
    const auto drain = [&] {
        for (qsizetype index; (index = next++) < count;)
            work(index);
    };
    const int helpers = int(std::min<qsizetype>(count - 1, atomicWriteSyncers().maxThreadCount()));
    std::latch finished(helpers);
    for (int helper = 0; helper < helpers; ++helper)
        atomicWriteSyncers().start([&] {
            drain();
            finished.count_down();
        });
    drain();
    finished.wait();
}

// What `fsync` and friends answer for one descriptor: 0 or an errno.
int atomicWriteSync(int fd, int (*sync)(int))
{
    while (sync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Writes `bytes` over the file at `target` where it is and makes them
// durable: 0 or an errno. Room for them is taken before any byte changes.
int atomicWriteInPlace(const QByteArray& target, const QByteArray& bytes)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const auto finish = [fd](int error) {
        ::close(fd);
        return error;
    };
    if (!bytes.isEmpty()) {
        // A file system without the call finds out about room as it writes.
        if (const int error = ::posix_fallocate(fd, 0, bytes.size()); error != 0 && error != EOPNOTSUPP)
            return finish(error);
    }
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step = ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), written);
        if (step < 0) {
            if (errno == EINTR)
                continue;
            return finish(errno);
        }
        written += step;
    }
    if (::ftruncate(fd, bytes.size()) != 0)
        return finish(errno);
    if (const int error = atomicWriteSync(fd, ::fdatasync); error != 0)
        return finish(error);
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace

AtomicWriteBatch::~AtomicWriteBatch()
{
    for (Staged& staged : m_staged) {
        if (staged.fd >= 0)
            ::close(staged.fd);
        if (staged.result && !staged.temporary.isEmpty())
            ::unlink(staged.temporary.constData());
    }
}

std::expected<qsizetype, QString> AtomicWriteBatch::stage(const QByteArray& target, const QByteArray& bytes)
{
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISREG(old.st_mode) && old.st_nlink > 1) {
        const QMutexLocker locked(&m_lock);
        m_staged.append({.target = target, .inPlace = bytes, .device = old.st_dev});
        return m_staged.size() - 1;
    }
    const qsizetype slash = target.lastIndexOf('/');
    // The new file is named after the target, cut short so that a target
    // whose name is near the longest a folder allows still gets one.
    const QByteArray name = target.sliced(slash + 1);
    const QByteArray stem = target.first(slash + 1) + '.' +
                            name.first(std::min<qsizetype>(name.size(), NAME_MAX - temporarySuffixSize - 1)) +
                            temporaryMark;
    // A file that is there keeps its mode, set once the bytes are in; until
    // then only its owner may read them. A new file takes the mode the umask
    // gives, applied by the system: changing the umask to read it would
    // change it for every thread of the process meanwhile.
    QByteArray temporary;
    const int fd = atomicWriteOpen(stem, temporary, exists ? 0600 : 0666);
    if (fd < 0)
        return std::unexpected(atomicWriteMessage(errno));
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return std::unexpected(atomicWriteMessage(error));
    };
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        written += step;
    }
    if (exists) {
        mode_t mode = old.st_mode & 07777;
        // Only the owner's rights can be kept when the owner is someone else.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            mode &= ~mode_t(S_ISUID | S_ISGID);
        if (::fchmod(fd, mode) != 0)
            return fail(errno);
    }
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return fail(errno);
    // The disk starts on the bytes now, so the sync at the commit mostly
    // waits for what is already under way.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const QMutexLocker locked(&m_lock);
    m_staged.append({.target = target, .temporary = temporary, .fd = fd, .device = made.st_dev});
    // Syncing whole file systems needs no file kept open.
    if (syncsFileSystems()) {
        for (Staged& staged : m_staged) {
            if (staged.fd >= 0 && ::close(std::exchange(staged.fd, -1)) != 0)
                drop(staged, errno);
        }
    }
    return m_staged.size() - 1;
}

void AtomicWriteBatch::drop(Staged& staged, int error)
{
    ::unlink(staged.temporary.constData());
    staged.result = std::unexpected(atomicWriteMessage(error));
}

bool AtomicWriteBatch::syncsFileSystems() const
{
    return m_staged.size() >= fileSystemSyncFrom;
}

void AtomicWriteBatch::syncOpen()
{
    QList<Staged*> open;
    for (Staged& staged : m_staged) {
        if (staged.fd >= 0)
            open.append(&staged);
    }
    atomicWriteEach(open.size(), [&](qsizetype index) {
        Staged& staged = *open[index];
        int error = atomicWriteSync(staged.fd, ::fdatasync);
        if (::close(staged.fd) != 0 && error == 0)
            error = errno;
        staged.fd = -1;
        if (error != 0)
            drop(staged, error);
    });
}

QList<int> AtomicWriteBatch::syncPlaces(Place place, Among among) const
{
    // Each staged file's place, empty when it is not among those synced.
    QList<QByteArray> placeOf(m_staged.size());
    QHash<QByteArray, qsizetype> placeIndex;
    // A folder in each place, to sync it through.
    QList<QByteArray> folders;
    for (qsizetype index = 0; index < m_staged.size(); ++index) {
        const Staged& staged = m_staged[index];
        if (!staged.result || (among == Among::newFiles && staged.temporary.isEmpty()))
            continue;
        const QByteArray folder = atomicWriteFolder(staged.target);
        placeOf[index] = place == Place::folder ? folder : QByteArray::number(quint64(staged.device));
        if (!placeIndex.contains(placeOf[index])) {
            placeIndex.insert(placeOf[index], folders.size());
            folders.append(folder);
        }
    }
    QList<int> placeErrors(folders.size(), 0);
    atomicWriteEach(folders.size(), [&](qsizetype index) {
        const int fd = ::open(folders[index].constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            placeErrors[index] = errno;
            return;
        }
        placeErrors[index] = atomicWriteSync(fd, place == Place::folder ? ::fsync : ::syncfs);
        ::close(fd);
    });
    QList<int> errors(m_staged.size(), 0);
    for (qsizetype index = 0; index < m_staged.size(); ++index) {
        if (!placeOf[index].isEmpty())
            errors[index] = placeErrors[placeIndex.value(placeOf[index])];
    }
    return errors;
}

QList<std::expected<void, QString>> AtomicWriteBatch::commit()
{
    const bool fileSystems = syncsFileSystems();
    if (fileSystems) {
        const QList<int> errors = syncPlaces(Place::fileSystem, Among::newFiles);
        for (qsizetype index = 0; index < m_staged.size(); ++index) {
            if (errors[index] != 0)
                drop(m_staged[index], errors[index]);
        }
    } else {
        syncOpen();
    }
    // A rename can wait on the file system's journal behind other work on
    // the disk; renames that wait together wait once. Renames in one folder
    // wait for each other to hold it, so each folder's go one after another
    // and the folders side by side.
    QHash<QByteArray, qsizetype> groupOf;
    QList<QList<Staged*>> groups;
    for (Staged& entry : m_staged) {
        const QByteArray folder = atomicWriteFolder(entry.target);
        auto at = groupOf.constFind(folder);
        if (at == groupOf.cend()) {
            at = groupOf.insert(folder, groups.size());
            groups.append(QList<Staged*>());
        }
        groups[*at].append(&entry);
    }
    atomicWriteEach(groups.size(), [&](qsizetype group) {
        for (Staged* const entry : std::as_const(groups[group])) {
            if (!entry->result)
                continue;
            if (entry->temporary.isEmpty()) {
                if (const int error = atomicWriteInPlace(entry->target, entry->inPlace); error != 0)
                    entry->result = std::unexpected(atomicWriteMessage(error));
            } else if (::rename(entry->temporary.constData(), entry->target.constData()) != 0) {
                drop(*entry, errno);
            }
        }
    });
    // A rename is durable only once its folder is.
    const QList<int> errors = syncPlaces(fileSystems ? Place::fileSystem : Place::folder, Among::allFiles);
    QList<std::expected<void, QString>> results;
    for (qsizetype index = 0; index < m_staged.size(); ++index) {
        Staged& staged = m_staged[index];
        if (staged.result && errors[index] != 0)
            staged.result = std::unexpected(atomicWriteMessage(errors[index]));
        results.append(staged.result);
    }
    // Committed files are no longer the batch's to remove.
    m_staged.clear();
    return results;
}

std::expected<void, QString> AtomicWriteBatch::replace(const QByteArray& target, const QByteArray& bytes)
{
    AtomicWriteBatch batch;
    if (auto staged = batch.stage(target, bytes); !staged)
        return std::unexpected(staged.error());
    return batch.commit().constFirst();
}
