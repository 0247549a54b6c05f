/*
 * Holds a task as ready-made values, most of them text, so writing it needs neither the model nor
 * a calendar.
 */
#pragma once

#include "agentapi/agent_api.h"
#include "agentapi/records/attachment_dto.h"

#include <QJsonObject>
#include <QStringList>

// A task as the agent API shows it.
struct AgentAPI::TaskDTO {
    // The calendar serves only to write due and plannedFor.
    TaskDTO(const ProjectTask& task, const Calendar& calendar);

    QString id;
    QString title;
    QString note;
    QString column;
    QString priority;
    QString kind;
    std::optional<QString> due;
    bool isUnseen = false;
    std::optional<QString> branchName;
    std::optional<QString> issueRef;
    QStringList plannedFor; // earliest first
    std::optional<int> repeatsEvery;
    std::optional<QString> project;
    std::optional<QString> projectId;
    QString link;
    // Absent leaves the key out of the JSON, unlike an empty list.
    std::optional<QList<AttachmentDTO>> attachments;

    QJsonObject toJson() const;
};
