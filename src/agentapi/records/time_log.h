#pragma once

#include "agentapi/agent_api.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The body of logging time after the fact.
struct AgentAPI::TimeLog {
    std::optional<QString> project;
    std::optional<QString> task;
    double minutes = 0;
    std::optional<QString> day;
    std::optional<QString> at;
    std::optional<QString> note;

    // None when the body is no JSON object, has no number of minutes, or has a
    // value of the wrong type.
    static std::optional<TimeLog> decode(const QByteArray& body);
};
