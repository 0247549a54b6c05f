#pragma once

#include <QList>
#include <QString>

struct sqlite3;

// Makes the stores opened while it lives misbehave the way a real disk or a
// locked-down file does, through SQLite's own controls on each connection:
// its page cap (a full disk), its query-only switch (a store that refuses
// writes) and its commit hook (a commit that fails after every statement
// succeeded). Only connections to files whose path ends with `fileSuffix` are
// touched, every one of them still open. One at a time, on the thread that
// opens the stores.
class StoreFault {
public:
    explicit StoreFault(QString fileSuffix);
    ~StoreFault();
    StoreFault(const StoreFault&) = delete;
    StoreFault& operator=(const StoreFault&) = delete;

    // No page beyond those the file has now: a write that needs one fails as full.
    void fillDisk();
    void setReadOnly(bool readOnly);
    // The next `count` commits are refused.
    void refuseCommits(int count);

    // Whether a matching store was opened, so a test cannot pass for want of one.
    bool isWatching() const { return m_watched; }

private:
    static int onOpen(sqlite3* db, char** error, const void* api);
    static int onCommit(void*);
    static int onClose(unsigned event, void*, void* db, void*);
    void exec(const char* sql) const;

    QString m_fileSuffix;
    QList<sqlite3*> m_connections; // the matching connections still open
    bool m_watched = false;
    int m_refusedCommits = 0;
};
