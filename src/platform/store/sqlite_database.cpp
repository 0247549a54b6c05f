#include "platform/store/sqlite_database.h"

#include "platform/store/folded_case.h"
#include "platform/store/wal_checkpoints.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

void foldCaseInSql(sqlite3_context* call, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(call);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(arguments[0]));
    const int bytes = sqlite3_value_bytes16(arguments[0]);
    const QString folded = foldedCase(QStringView(text, bytes / 2));
    sqlite3_result_text16(call, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr))
{}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString text = value.toString();
        sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    }
}

std::expected<bool, StoreError> SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int code = sqlite3_extended_errcode(m_db);
    StoreError error = StoreError::fromSqlite(code, QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(m_stmt);
    return std::unexpected(error);
}

std::expected<void, StoreError> SqliteStatement::run()
{
    for (;;) {
        auto row = step();
        if (!row)
            return std::unexpected(row.error());
        if (!*row)
            break;
    }
    reset();
    return {};
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant SqliteStatement::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(m_stmt, index);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, index)));
    }
    case SQLITE_TEXT:
        return QVariant(columnText(index));
    default:
        return QVariant();
    }
}

qint64 SqliteStatement::columnInt64(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

double SqliteStatement::columnDouble(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

QString SqliteStatement::columnText(int index) const
{
    // Most stored text is ASCII, which reads as Latin-1 without SQLite making
    // a UTF-16 copy first: the same characters SQLite's decoding gives, also
    // for a number or a blob. Anything else goes through that decoding, which
    // settles invalid bytes its way. Each call into SQLite takes the
    // connection's lock, and this runs for nearly every column read.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    if (!bytes)
        return QString();
    const int length = sqlite3_column_bytes(m_stmt, index);
    if (std::all_of(bytes, bytes + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes, length);
    const void* text = sqlite3_column_text16(m_stmt, index);
    return QString::fromUtf16(static_cast<const char16_t*>(text), sqlite3_column_bytes16(m_stmt, index) / 2);
}

QByteArrayView SqliteStatement::columnUtf8(int index) const
{
    const unsigned char* text = sqlite3_column_text(m_stmt, index);
    return QByteArrayView(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, index));
}

bool SqliteStatement::columnIsNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

std::expected<std::unique_ptr<SqliteDatabase>, StoreError> SqliteDatabase::open(const QString& path, OpenMode mode)
{
    sqlite3* db = nullptr;
    // Serialised: a background save runs its statements on the pool while
    // the interface thread reads through the same connection.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray name = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        StoreError error = StoreError::fromSqlite(code, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
        sqlite3_close(db);
        return std::unexpected(error);
    }
    sqlite3_extended_result_codes(db, 1);
    // SQLite quietly opens a file it may not write for reading only; every save
    // would then fail, so such a store is refused as a whole.
    if (!path.isEmpty() && sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        return std::unexpected(StoreError(StoreError::Kind::permission, QStringLiteral("the store file is read-only")));
    }
    // SQLite deletes a write-ahead log it finds unusable when the last connection
    // closes; for a damaged store that log is part of what gets set aside whole.
    int persistWal = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    // Wait a little for another process's lock before calling the store busy.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_create_function_v2(db, foldedCaseFunction, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, &foldCaseInSql, nullptr, nullptr, nullptr);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db, path));
}

SqliteDatabase::SqliteDatabase(sqlite3* db, QString path)
    : m_db(db), m_path(std::move(path)),
      m_checkpoints(m_path.isEmpty() ? nullptr : std::make_unique<WalCheckpoints>(m_db, m_path))
{}

SqliteDatabase::~SqliteDatabase()
{
    // The write-back under way ends first; the close writes back the rest.
    m_checkpoints.reset();
    sqlite3_close_v2(m_db);
}

StoreError SqliteDatabase::lastError(int code) const
{
    return StoreError::fromSqlite(code, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

std::expected<void, StoreError> SqliteDatabase::exec(const QString& sql)
{
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return std::unexpected(lastError(sqlite3_extended_errcode(m_db)));
    return {};
}

std::expected<SqliteStatement, StoreError> SqliteDatabase::prepare(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return std::unexpected(lastError(sqlite3_extended_errcode(m_db)));
    return SqliteStatement(m_db, stmt);
}
