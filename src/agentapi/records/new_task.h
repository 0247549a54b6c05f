#pragma once

#include "agentapi/agent_api.h"

// The body of a task creation.
struct AgentAPI::NewTask {
    std::optional<QString> projectId;
    std::optional<QString> project;
    QString title;
    std::optional<QString> note;
    std::optional<QString> priority;
    std::optional<QString> kind;
    std::optional<QString> due;
    std::optional<QString> column;
    std::optional<int> repeatsEvery;

    // None when the body is no JSON object, has no title, or has a value of the wrong type.
    static std::optional<NewTask> decode(const QByteArray& body);
};
