#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

class TimeEntry;

// One line of the time log as an agent sees it, read at a moment.
struct EntryDTO {
    EntryDTO(const TimeEntry& entry, const QDateTime& now);

    QString id;
    QString project;
    std::optional<QString> projectId;
    std::optional<QString> task;
    std::optional<QString> taskId; // kept even when the task is gone
    QDateTime startedAt;
    qint64 minutes = 0;
    bool running = false;
    QString note;

    QJsonObject toJson() const;
};
