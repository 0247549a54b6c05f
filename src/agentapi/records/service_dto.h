#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>
#include <QStringList>

class ServiceWatch;
struct ServiceIncident;
struct ServiceSnapshot;

// One watched outside platform as the agent API shows it: how it stood at the
// watch's last reading, with its open incidents.
struct AgentAPI::ServiceDTO {
    struct Incident {
        explicit Incident(const ServiceIncident& incident);

        QString name;
        QString status; // the phase in the feed's own word
        QString impact;
        std::optional<QDateTime> startedAt;
        QString latest;
        std::optional<QString> url;

        QJsonObject toJson() const;
    };

    // A platform the watch has not read yet is "unknown", "Not checked yet.",
    // with no incidents.
    ServiceDTO(const ServiceSnapshot& snapshot, const ServiceWatch& watch);

    QString name;
    QString status;
    QString detail;
    QList<Incident> incidents;
    QStringList projects;
    std::optional<QString> statusPage;

    QJsonObject toJson() const;
};

// The reply of GET services: every watched platform by its place on the
// services screen, and when the watch last checked.
struct AgentAPI::ServicesDTO {
    explicit ServicesDTO(const ServiceWatch& watch);

    std::optional<QDateTime> checkedAt;
    QList<ServiceDTO> services;

    QJsonObject toJson() const;
};
