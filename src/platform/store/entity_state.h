#pragma once

// What a ModelContext keeps per store and per model type; shared by the files
// that make up the context, seen by no one else.

#include "platform/store/identity_map.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <QHash>

#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

struct ModelContext::Store {
    StoreConfiguration configuration;
    std::unique_ptr<SqliteDatabase> db;
    // A file already at this build's layout has its types' next rows read on
    // its first write, not at open: that read is the open's only one of table
    // pages. Once it failed, the file is damaged and no save goes near it.
    bool nextRowsRead = false;
    std::optional<StoreError> unreadable;
};

struct EntityState {
    const EntityDescription* description = nullptr;
    ModelContext::Store* store = nullptr;
    // The identity map: every object of the type in memory, by row number.
    IdentityMap objects;
    // Stops at the largest row number: a store whose rows reach it (only
    // another program writes such rows) refuses new ones instead of wrapping
    // around to numbers below the rest.
    qint64 nextRowId = 1;
    // The number after `row`, or `row` itself at the largest.
    static qint64 rowAfter(qint64 row) { return row < std::numeric_limits<qint64>::max() ? row + 1 : row; }
    // "rowid" and then every column, in the description's order.
    QString selectColumns;
    // Every inverse list of a freshly made object waits in the store.
    quint64 unloadedInverses = 0;
    std::optional<SqliteStatement> insert;
    std::optional<SqliteStatement> update;
    std::optional<SqliteStatement> remove;
    std::optional<SqliteStatement> fault;
    // The fetches asked for lately, by their SQL: a view or a route that
    // asks the same on every turn or request prepares it once.
    std::unordered_map<QString, SqliteStatement> selects;
    // One per to-one, in the description's order.
    std::vector<std::optional<SqliteStatement>> clearReference;
    std::vector<std::optional<SqliteStatement>> referrers; // rows whose to-one holds a given row
    std::vector<EntityState*> targets;                     // the state each to-one points into
    std::vector<qsizetype> targetInverses;                 // and the index of its inverse there, or -1
};
