#include "platform/store/wal_checkpoints.h"

#include "platform/background_work.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <sqlite3.h>

struct WalCheckpoints::Shared {
    QByteArray path;
    QMutex mutex;
    QWaitCondition idle;
    bool scheduled = false;
    bool running = false;
    bool closing = false;
};

namespace {

void writeBack(const QByteArray& path)
{
    sqlite3* db = nullptr;
    // A fresh connection finds the log on its first read.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

WalCheckpoints::WalCheckpoints(sqlite3* db, const QString& path) : m_shared(std::make_shared<Shared>())
{
    m_shared->path = path.toUtf8();
    sqlite3_wal_hook(db, &WalCheckpoints::committed, this);
}

WalCheckpoints::~WalCheckpoints()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->closing = true;
    while (m_shared->running)
        m_shared->idle.wait(&m_shared->mutex);
}

// Called by SQLite after each commit, on the thread that committed.
int WalCheckpoints::committed(void* checkpoints, sqlite3*, const char*, int pages)
{
    if (pages < pagesBeforeWriteBack)
        return SQLITE_OK;
    const std::shared_ptr<Shared> shared = static_cast<WalCheckpoints*>(checkpoints)->m_shared;
    {
        QMutexLocker lock(&shared->mutex);
        if (shared->scheduled || shared->closing)
            return SQLITE_OK;
        shared->scheduled = true;
    }
    startInBackground([shared] {
        {
            QMutexLocker lock(&shared->mutex);
            if (shared->closing) {
                shared->scheduled = false;
                return;
            }
            shared->running = true;
        }
        writeBack(shared->path);
        QMutexLocker lock(&shared->mutex);
        shared->running = false;
        shared->scheduled = false;
        shared->idle.wakeAll();
    });
    return SQLITE_OK;
}
