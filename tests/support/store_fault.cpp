#include "support/store_fault.h"

#include <sqlite3.h>

#include <cstdlib>

namespace {
StoreFault* active = nullptr;
}

StoreFault::StoreFault(QString fileSuffix) : m_fileSuffix(std::move(fileSuffix))
{
    if (active)
        std::abort(); // the hook is process-wide: two faults would fight over it
    active = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StoreFault::onOpen));
}

StoreFault::~StoreFault()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StoreFault::onOpen));
    // Its connections may outlive it: their hook then finds no fault and lets commits through.
    active = nullptr;
}

int StoreFault::onOpen(sqlite3* db, char**, const void*)
{
    const char* name = sqlite3_db_filename(db, "main");
    if (active && name && QString::fromUtf8(name).endsWith(active->m_fileSuffix)) {
        active->m_connections.append(db);
        active->m_watched = true;
        sqlite3_commit_hook(db, &StoreFault::onCommit, nullptr);
        // A context opens several stores, and a test may replace its context:
        // a connection closed is no longer touched.
        sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, &StoreFault::onClose, nullptr);
    }
    return SQLITE_OK;
}

int StoreFault::onCommit(void*)
{
    if (!active || active->m_refusedCommits == 0)
        return 0;
    --active->m_refusedCommits;
    return 1; // turns the commit into a rollback
}

int StoreFault::onClose(unsigned, void*, void* db, void*)
{
    if (active)
        active->m_connections.removeAll(static_cast<sqlite3*>(db));
    return 0;
}

void StoreFault::exec(const char* sql) const
{
    for (sqlite3* connection : m_connections)
        sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

void StoreFault::fillDisk()
{
    exec("PRAGMA max_page_count=1"); // SQLite keeps the cap at the pages in use
}

void StoreFault::setReadOnly(bool readOnly)
{
    exec(readOnly ? "PRAGMA query_only=1" : "PRAGMA query_only=0");
}

void StoreFault::refuseCommits(int count)
{
    m_refusedCommits = count;
}
