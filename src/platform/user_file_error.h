#pragma once

#include <QString>

#include <utility>

// Why a file a user named was not read: it is not there, it is no regular
// file, it is over the reader's limit, or the system refused it. `message()`
// is a full sentence for the user; `description()` the reason alone, for a
// caller that says which file itself.
class UserFileError {
public:
    enum class Kind { missing, notRegular, tooLarge, unreadable };

    // `reason` is the system's description, for `missing` and `unreadable`;
    // `limit` the reader's limit in bytes, for `tooLarge`.
    UserFileError(Kind kind, QString path, QString reason = {}, qint64 limit = 0)
        : m_kind(kind), m_path(std::move(path)), m_reason(std::move(reason)), m_limit(limit)
    {
    }

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    QString message() const;
    QString description() const;

private:
    Kind m_kind;
    QString m_path;
    QString m_reason;
    qint64 m_limit;
};
