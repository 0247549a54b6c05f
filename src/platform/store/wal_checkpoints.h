#pragma once

#include <QString>

#include <memory>

struct sqlite3;

// Writes a store file's write-ahead log back into the file on the pool, once
// the log has grown to the pages SQLite would write back itself, instead of
// inside the commit that made it that long. A commit is durable once its log
// is synced, so leaving the write-back to another thread costs no safety; but
// the write-back copies every page changed since the last one and syncs the
// file, which on a large store takes far longer than the interface thread may
// be held. The write-back runs on a connection of its own and never waits for
// readers or writers: what it cannot write back now waits for the next one.
class WalCheckpoints {
public:
    // The log's length, in pages, that starts a write-back.
    static constexpr int pagesBeforeWriteBack = 1000;

    // Takes over the write-back of `db`'s log, a file at `path`.
    WalCheckpoints(sqlite3* db, const QString& path);
    // Waits for a write-back under way; one not yet begun is dropped.
    ~WalCheckpoints();
    WalCheckpoints(const WalCheckpoints&) = delete;
    WalCheckpoints& operator=(const WalCheckpoints&) = delete;

private:
    struct Shared;
    static int committed(void* shared, sqlite3* db, const char* name, int pages);

    std::shared_ptr<Shared> m_shared;
};
