#pragma once

#include "platform/store/store_error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <expected>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class WalCheckpoints;

// A table or column name as SQL text. Only names from the model's own
// descriptions ever go through it; values are always bound.
inline QString sqlIdentifier(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// One prepared statement. Values cross as QVariant holding null, qint64, double,
// QString or QByteArray; parameters are always bound, never spliced into SQL.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    void bind(int index, const QVariant& value); // index counts from 1
    // True while a row is available, false when done.
    std::expected<bool, StoreError> step();
    std::expected<void, StoreError> run(); // step to completion, then reset
    void reset();

    // True when running it cannot change the database.
    bool isReadOnly() const;
    int columnCount() const;
    QVariant column(int index) const; // index counts from 0
    qint64 columnInt64(int index) const;
    double columnDouble(int index) const;
    QString columnText(int index) const;
    // The column as UTF-8 text, valid until the statement steps or resets.
    QByteArrayView columnUtf8(int index) const;
    bool columnIsNull(int index) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

class SqliteDatabase {
public:
    enum class OpenMode { createIfMissing, existingOnly };

    // An empty path opens a private database in memory.
    static std::expected<std::unique_ptr<SqliteDatabase>, StoreError> open(const QString& path, OpenMode mode);
    ~SqliteDatabase();

    std::expected<void, StoreError> exec(const QString& sql);
    std::expected<SqliteStatement, StoreError> prepare(const QString& sql);
    StoreError lastError(int code) const;

    bool isInMemory() const { return m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    SqliteDatabase(sqlite3* db, QString path);
    sqlite3* m_db;
    QString m_path;
    // A file's log is written back on the pool, not in the commit that fills it.
    std::unique_ptr<WalCheckpoints> m_checkpoints;
};
