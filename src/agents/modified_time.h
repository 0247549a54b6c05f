#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The file's content modification time in UTC; nothing when there is no file
// or it has no time. The agents' files tell news by this time.
std::optional<QDateTime> modifiedTime(const QString& file);
