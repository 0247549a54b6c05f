#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>

// One file attached to a task, as the task record lists it.
struct AgentAPI::AttachmentDTO {
    QString id;
    QString name;
    QString path;
    qint64 bytes = 0;
    // Set (to false) only when the copy is not on this computer yet.
    std::optional<bool> downloaded;

    // The task's files in the store's order; none when it has none.
    static std::optional<QList<AttachmentDTO>> of(const ProjectTask& task);

    QJsonObject toJson() const;
};
