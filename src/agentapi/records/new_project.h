#pragma once

#include "agentapi/agent_api.h"

// The body of a project creation.
struct AgentAPI::NewProject {
    QString name;
    std::optional<QString> category;
    std::optional<QString> stage;
    std::optional<QString> detail;

    // None when the body is no JSON object, has no name, or has a value of the wrong type.
    static std::optional<NewProject> decode(const QByteArray& body);
};
