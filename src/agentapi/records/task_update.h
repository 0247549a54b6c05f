#pragma once

#include "agentapi/agent_api.h"

// The body of a task update; every key is optional.
struct AgentAPI::TaskUpdate {
    std::optional<QString> title;
    std::optional<QString> note;
    std::optional<QString> addToNote;
    std::optional<QString> newNote;
    std::optional<QString> priority;
    std::optional<QString> kind;
    std::optional<QString> due;
    std::optional<int> repeatsEvery;
    std::optional<QString> column;
    std::optional<QString> branch;

    // None when the body is no JSON object or has a value of the wrong type.
    static std::optional<TaskUpdate> decode(const QByteArray& body);
};
