/*
 * Looks the file up on disk and gives its modification time in UTC, if it has one.
 */
#include "agents/modified_time.h"

#include <QFileInfo>

std::optional<QDateTime> modifiedTime(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return std::nullopt;
    const QDateTime date = info.lastModified().toUTC();
    if (!date.isValid())
        return std::nullopt;
    return date;
}
