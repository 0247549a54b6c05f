#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>

// Replaces files whole or not at all, many at a time, paying for the disk's
// durability once for the lot rather than once a file. Each file's new bytes
// go to a new file beside it; at the commit every new file is made durable
// together, then takes its target's name, then every folder touched is made
// durable once. A crash at any moment leaves each target with its old bytes
// or its new ones, never empty or cut short.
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
    std::expected<qsizetype, QString> stage(const QByteArray& target, const QByteArray& bytes);

    // Replaces every staged target. One answer per staged file, in the order
    // staged: nothing when its target now holds the new bytes durably, else
    // the system's description (the target then keeps its old bytes, unless
    // only its folder could not be made durable).
    QList<std::expected<void, QString>> commit();

private:
    struct Staged {
        QByteArray target;
        QByteArray temporary;
        // Open until its bytes are durable.
        int fd = -1;
        std::expected<void, QString> result;
    };
    // Makes the bytes of every staged file still open durable, together.
    void syncOpen();
    void drop(Staged& staged, int error);

    QList<Staged> m_staged;
    qsizetype m_open = 0;
};
