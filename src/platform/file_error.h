#pragma once

#include <QString>

#include <utility>

// A failed file operation: the path it was about and a full sentence for the
// user, as the operation phrased it.
class FileError {
public:
    FileError(QString path, QString message) : m_path(std::move(path)), m_message(std::move(message)) {}

    const QString& path() const { return m_path; }
    const QString& message() const { return m_message; }

private:
    QString m_path;
    QString m_message;
};
