#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of a task move: the task and where it goes.
struct TaskMove {
    QString task;
    std::optional<QString> column;
    std::optional<QString> project;
    std::optional<QString> position;
    std::optional<QString> before;

    // None when the body is no JSON object, has no task, or has a value of the wrong type.
    static std::optional<TaskMove> decode(const QByteArray& body);
};
