#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>

// One day of the week plan with the tasks planned on it, in day order.
struct AgentAPI::DayDTO {
    struct Entry {
        // The task must belong to a project.
        explicit Entry(const ProjectTask& task);

        QString taskId;
        QString title;
        QString project;
        QString projectId;
        QString column;
        std::optional<QString> branchName;

        QJsonObject toJson() const;
    };

    QString day;
    QList<Entry> tasks;

    QJsonObject toJson() const;
};
