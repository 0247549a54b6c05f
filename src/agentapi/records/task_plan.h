#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of planning a task on a day, or taking it off one or every day.
struct TaskPlan {
    QString task;
    std::optional<QString> day;
    std::optional<bool> keepOtherDays;
    std::optional<QString> position;
    std::optional<QString> before;

    // None when the body is no JSON object, has no task, or has a value of the wrong type.
    static std::optional<TaskPlan> decode(const QByteArray& body);
};
