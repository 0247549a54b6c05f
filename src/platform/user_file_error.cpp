#include "platform/user_file_error.h"

#include "platform/file_name_bytes.h"

#include <QFileInfo>

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024));
}

} // namespace

QString UserFileError::message() const
{
    const QString name = u'“' + FileNameBytes::shown(QFileInfo(m_path).fileName()) + u'”';
    switch (m_kind) {
    case Kind::notRegular:
        return name + QStringLiteral(" is not a regular file.");
    case Kind::tooLarge:
        return name + QStringLiteral(" is larger than %1 MB.").arg(megabytes(m_limit));
    case Kind::missing:
    case Kind::unreadable:
        break;
    }
    return name + QStringLiteral(" couldn't be read: %1.").arg(m_reason);
}

QString UserFileError::description() const
{
    switch (m_kind) {
    case Kind::notRegular:
        return QStringLiteral("Not a regular file");
    case Kind::tooLarge:
        return QStringLiteral("Larger than %1 MB").arg(megabytes(m_limit));
    case Kind::missing:
    case Kind::unreadable:
        break;
    }
    return m_reason;
}
