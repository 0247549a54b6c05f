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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files kept open between staging and syncing; past this many, the open ones
// are synced early so a large batch never runs out of descriptors.
constexpr qsizetype maximumOpenStaged = 128;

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

} // namespace

AtomicWriteBatch::~AtomicWriteBatch()
{
    for (Staged& staged : m_staged) {
        if (staged.fd >= 0)
            ::close(staged.fd);
        if (staged.result)
            ::unlink(staged.temporary.constData());
    }
}

std::expected<qsizetype, QString> AtomicWriteBatch::stage(const QByteArray& target, const QByteArray& bytes)
{
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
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
    // The disk starts on the bytes now, so the sync at the commit mostly
    // waits for what is already under way.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    m_staged.append({target, temporary, fd, {}});
    if (++m_open >= maximumOpenStaged)
        syncOpen();
    return m_staged.size() - 1;
}

void AtomicWriteBatch::drop(Staged& staged, int error)
{
    ::unlink(staged.temporary.constData());
    staged.result = std::unexpected(atomicWriteMessage(error));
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
    m_open = 0;
}

QList<std::expected<void, QString>> AtomicWriteBatch::commit()
{
    syncOpen();
    // A rename can wait on the file system's journal behind other work on
    // the disk; renames that wait together wait once.
    Staged* const entries = m_staged.data();
    atomicWriteEach(m_staged.size(), [&](qsizetype index) {
        Staged& entry = entries[index];
        if (entry.result && ::rename(entry.temporary.constData(), entry.target.constData()) != 0)
            drop(entry, errno);
    });
    QList<QByteArray> folders;
    QHash<QByteArray, qsizetype> folderIndex;
    for (Staged& staged : m_staged) {
        if (!staged.result)
            continue;
        const QByteArray folder = atomicWriteFolder(staged.target);
        if (!folderIndex.contains(folder)) {
            folderIndex.insert(folder, folders.size());
            folders.append(folder);
        }
    }
    // A rename is durable only once its folder is.
    QList<int> folderErrors(folders.size(), 0);
    atomicWriteEach(folders.size(), [&](qsizetype index) {
        const int fd = ::open(folders[index].constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            folderErrors[index] = errno;
            return;
        }
        folderErrors[index] = atomicWriteSync(fd, ::fsync);
        ::close(fd);
    });
    QList<std::expected<void, QString>> results;
    for (Staged& staged : m_staged) {
        if (staged.result) {
            if (const int error = folderErrors[folderIndex.value(atomicWriteFolder(staged.target))]; error != 0)
                staged.result = std::unexpected(atomicWriteMessage(error));
        }
        results.append(staged.result);
    }
    // Committed files are no longer the batch's to remove.
    m_staged.clear();
    return results;
}
