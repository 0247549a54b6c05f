#pragma once

#include <QString>

// Why the store refused: the kind decides what the application may do about it
// (only a damaged file is ever set aside; a busy or locked store never is).
class StoreError {
public:
    enum class Kind {
        corrupt,       // the file is damaged
        notADatabase,  // the file is not an SQLite database at all
        newerSchema,   // written by a newer version of the app
        busy,          // another process holds the store
        locked,        // a lock inside this process is held
        full,          // the disk or the database is full
        permission,    // the file cannot be opened or written for lack of rights
        io,            // the disk reported an error
        unknownEntity, // the store was opened without this model type
        other,
    };

    StoreError(Kind kind, QString detail, int sqliteCode = 0)
        : m_kind(kind), m_detail(std::move(detail)), m_sqliteCode(sqliteCode)
    {}

    // Maps an SQLite result code (primary or extended) to a kind.
    static StoreError fromSqlite(int code, const QString& detail);

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    int sqliteCode() const { return m_sqliteCode; }

    // True only when the file itself is beyond use, so setting it aside loses nothing
    // that could still be read.
    bool isDamagedFile() const { return m_kind == Kind::corrupt || m_kind == Kind::notADatabase; }

    // A full sentence for the user.
    QString message() const;

private:
    Kind m_kind;
    QString m_detail;
    int m_sqliteCode;
};
