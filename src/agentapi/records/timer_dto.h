#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class TimeKeeper;

// The clock as an agent sees it: what runs, and the minutes of the current
// work day per project name. Every clock route answers with it.
struct TimerDTO {
    struct Day {
        QString project;
        int minutes = 0;
    };

    // Reads the clock at its current date, which becomes the clock's `now`.
    explicit TimerDTO(TimeKeeper& clock);

    bool running = false;
    std::optional<QString> project;
    std::optional<QString> projectId;
    std::optional<QString> task;
    std::optional<QString> taskId;
    std::optional<QDateTime> startedAt;
    std::optional<qint64> minutesSoFar;
    QList<Day> today; // most minutes first, then by name
    qint64 todayMinutes = 0;

    QJsonObject toJson() const;
};
