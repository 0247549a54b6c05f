#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>

// A project as the agent API shows it.
struct AgentAPI::ProjectDTO {
    ProjectDTO(const Project& project, const QHash<QString, ProjectRollup>& rollups, const Calendar& calendar);

    QString id;
    QString name;
    std::optional<QString> category;
    QString stage;
    QString nextAction; // empty when the project's next line is only a message
    QString status;
    int tasksDone = 0;
    int tasksTotal = 0;
    bool isComplete = false;
    QString detail;
    QString closingNote;
    QString link;
    std::optional<QString> repo;
    std::optional<int> packagesBehind;
    std::optional<int> packagesReady;

    QJsonObject toJson() const;
};
