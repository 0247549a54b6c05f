#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of starting the clock: a project, or a task that brings its project.
struct TimerStart {
    std::optional<QString> project;
    std::optional<QString> task;

    // None when the body is no JSON object or has a value of the wrong type.
    static std::optional<TimerStart> decode(const QByteArray& body);
};
