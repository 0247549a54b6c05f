#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>

class PullRequestCache;

// An open pull or merge request as the agent API shows it: where it stands in
// CI, whether the forge can merge it and whether the user still has to read it
// in the review gate.
struct AgentAPI::ChangeDTO {
    ChangeDTO(const Project& project, const PullRequestCache& request);

    QString project;
    QString projectId;
    int number = 0;
    QString ref;
    QString title;
    QString branch;
    QString base;
    bool isDraft = false;
    std::optional<QString> checks; // absent when no known CI word is stored
    QString mergeable;
    bool needsReading = true;
    int filesChanged = 0;
    QDateTime openedAt;

    QJsonObject toJson() const;
};
