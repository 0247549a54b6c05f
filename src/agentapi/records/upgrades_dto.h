#pragma once

#include "agentapi/agent_api.h"
#include "agentapi/records/upgrade_dto.h"

#include <QJsonObject>

struct UpgradeReport;

// What the stack knows of one project's packages, for an agent: how many are
// behind, the batch to take together with its one npm line, those to take one
// at a time, the blocked ones and those with no verdict yet.
struct AgentAPI::UpgradesDTO {
    UpgradesDTO(const QString& projectName, const UpgradeReport& report, const QList<TavrinBriefing*>& briefings);

    QString project;
    std::optional<QString> repo;
    QString tavrinProject;
    int behind = 0;
    int ready = 0;
    int blocked = 0;
    int unjudged = 0;
    std::optional<QString> batchCommand;
    QList<UpgradeDTO> batch;
    QList<UpgradeDTO> separately;
    QList<UpgradeDTO> blockedPackages;
    QList<UpgradeDTO> unjudgedPackages;
    QString note;

    QJsonObject toJson() const;
};
