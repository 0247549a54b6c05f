#include "platform/store/store_error.h"

#include <sqlite3.h>

StoreError StoreError::fromSqlite(int code, const QString& detail)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
        return {Kind::corrupt, detail, code};
    case SQLITE_NOTADB:
        return {Kind::notADatabase, detail, code};
    case SQLITE_BUSY:
        return {Kind::busy, detail, code};
    case SQLITE_LOCKED:
        return {Kind::locked, detail, code};
    case SQLITE_FULL:
        return {Kind::full, detail, code};
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return {Kind::permission, detail, code};
    case SQLITE_IOERR:
        return {Kind::io, detail, code};
    default:
        return {Kind::other, detail, code};
    }
}

QString StoreError::message() const
{
    QString sentence;
    switch (m_kind) {
    case Kind::corrupt:
        sentence = QStringLiteral("The store file is damaged.");
        break;
    case Kind::notADatabase:
        sentence = QStringLiteral("The store file is not a database.");
        break;
    case Kind::newerSchema:
        sentence =
            QStringLiteral("The store was written by a newer version of Tavrin, so this version leaves it untouched.");
        break;
    case Kind::busy:
        sentence = QStringLiteral("Another program is holding the store.");
        break;
    case Kind::locked:
        sentence = QStringLiteral("The store is locked.");
        break;
    case Kind::full:
        sentence = QStringLiteral("The disk is full, so the store could not be written.");
        break;
    case Kind::permission:
        sentence = QStringLiteral("Tavrin is not allowed to open or write the store.");
        break;
    case Kind::io:
        sentence = QStringLiteral("The disk reported an error while reading or writing the store.");
        break;
    case Kind::unknownEntity:
        sentence = QStringLiteral("The store does not hold this kind of record.");
        break;
    case Kind::other:
        sentence = QStringLiteral("The store refused the request.");
        break;
    }
    if (m_detail.isEmpty())
        return sentence;
    return sentence + QStringLiteral(" (") + m_detail + QStringLiteral(")");
}
