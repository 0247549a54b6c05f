#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <expected>

#include <sys/types.h>

// Replaces files whole or not at all, many at a time, paying for the disk's
// durability once for the lot rather than once a file. Each file's new bytes
// go to a new file beside it; at the commit every new file is made durable
// together, then takes its target's name, then the names are made durable. A
// crash at any moment leaves each target with its old bytes or its new ones,
// never empty or cut short.
//
// A few files are made durable each on its own, all at once; past a few
// dozen, a sync of each file system they are on costs less than one a file.
//
// A target with more than one name (hard links) is written where it is
// instead, at the commit, so that all its names show the new bytes: a new
// file taking one name would leave the others on the old bytes. Room for the
// new bytes is taken first, so a full disk fails it untouched; only a crash
// in the middle can leave it cut short.
class AtomicWriteBatch {
public:
    AtomicWriteBatch() = default;
    // Removes what was staged and never committed.
    ~AtomicWriteBatch();
    AtomicWriteBatch(const AtomicWriteBatch&) = delete;
    AtomicWriteBatch& operator=(const AtomicWriteBatch&) = delete;

    // Writes `bytes` to a new file beside `target`, with the mode and owner of
    // the file there (a new file gets the mode the process's umask gives).
    // Answers its place in what `commit` answers, or the system's
    // description of why nothing was staged. The target's folder must exist.
    // Many threads may stage at once; places are in the order staging ends.
    std::expected<qsizetype, QString> stage(const QByteArray& target, const QByteArray& bytes);

    // Replaces every staged target. One answer per staged file, in the order
    // staged: nothing when its target now holds the new bytes durably, else
    // the system's description (the target then keeps its old bytes, unless
    // only the new name could not be made durable).
    QList<std::expected<void, QString>> commit();

    // Replaces one file the same way: every file the app writes whole goes
    // through here, so that a full disk or a failed sync leaves the old file
    // byte for byte and says why, instead of an empty file and success.
    static std::expected<void, QString> replace(const QByteArray& target, const QByteArray& bytes);

private:
    struct Staged {
        QByteArray target;
        // The new file beside the target; empty for a target written in place.
        QByteArray temporary;
        // What a target written in place gets at the commit.
        QByteArray inPlace;
        // Open until its bytes are durable, while the batch syncs each file.
        int fd = -1;
        // The file system the target is on.
        dev_t device = 0;
        std::expected<void, QString> result;
    };
    enum class Place { folder, fileSystem };
    enum class Among { newFiles, allFiles };
    bool syncsFileSystems() const;
    // Makes the bytes of every staged file still open durable, together.
    void syncOpen();
    // Syncs, once for each folder or file system and all at once, where the
    // staged files still going ahead are. The errno for each staged file, 0
    // when its place synced or it was not among them.
    QList<int> syncPlaces(Place place, Among among) const;
    static void drop(Staged& staged, int error);

    // Guards `m_staged` while files are staged.
    QMutex m_lock;
    QList<Staged> m_staged;
};
