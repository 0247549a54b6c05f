#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>

// A category a project can belong to.
struct AgentAPI::CategoryDTO {
    explicit CategoryDTO(const Category& category);

    QString id;
    QString name;
    bool linksToGitHub = false;

    QJsonObject toJson() const;
};
