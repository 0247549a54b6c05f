/*
 * Joins the list of watched services with the watch's latest readings to form the services reply.
 * ServicesDTO sorts the snapshots and builds one ServiceDTO for each, which looks up its own
 * reading by service id and copies the incidents. Writing runs the same way down, from the list
 * through each service to its incidents.
 */
#include "agentapi/records/service_dto.h"

#include "agentapi/records/json_list.h"
#include "platform/iso_date.h"
#include "status/service_def.h"
#include "status/service_watch.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

AgentAPI::ServiceDTO::Incident::Incident(const ServiceIncident& incident)
    : name(incident.name), status(incident.status), impact(rawText(incident.impact)), startedAt(incident.startedAt),
      latest(incident.latestUpdate), url(incident.url)
{}

QJsonObject AgentAPI::ServiceDTO::Incident::toJson() const
{
    QJsonObject object{{u"name"_s, name}, {u"status"_s, status}, {u"impact"_s, impact}, {u"latest"_s, latest}};
    // Written by hand because the time must become text first, which insertPresent does not do.
    if (startedAt)
        object.insert(u"startedAt"_s, isoSeconds(*startedAt));
    insertPresent(object, u"url"_s, url);
    return object;
}

AgentAPI::ServiceDTO::ServiceDTO(const ServiceSnapshot& snapshot, const ServiceWatch& watch)
    : projects(snapshot.projects)
{
    // The name and status page come from the definition, not from a reading, so they are set
    // before the lookup can return early.
    const ServiceDef definition = ServiceDef::forID(snapshot.serviceID);
    name = definition.name;
    statusPage = definition.statusPage;
    const auto reading = watch.states().constFind(snapshot.serviceID);
    if (reading == watch.states().cend()) {
        status = u"unknown"_s;
        detail = u"Not checked yet."_s;
        // Returning here leaves incidents empty and keeps the missing reading from being
        // dereferenced.
        return;
    }
    status = rawText(reading->indicator);
    detail = reading->detail;
    for (const ServiceIncident& incident : reading->incidents)
        incidents.append(Incident(incident));
}

QJsonObject AgentAPI::ServiceDTO::toJson() const
{
    QJsonObject object{{u"name"_s, name},
                       {u"status"_s, status},
                       {u"detail"_s, detail},
                       {u"incidents"_s, jsonList(incidents)},
                       {u"projects"_s, QJsonArray::fromStringList(projects)}};
    insertPresent(object, u"statusPage"_s, statusPage);
    return object;
}

AgentAPI::ServicesDTO::ServicesDTO(const ServiceWatch& watch) : checkedAt(watch.checkedAt())
{
    QList<ServiceSnapshot> watched = watch.watched();
    // The stable sort keeps services with an equal sortOrder in the order the watch gave them.
    std::ranges::stable_sort(watched, {}, &ServiceSnapshot::sortOrder);
    for (const ServiceSnapshot& snapshot : watched)
        services.append(ServiceDTO(snapshot, watch));
}

QJsonObject AgentAPI::ServicesDTO::toJson() const
{
    QJsonObject object{{u"services"_s, jsonList(services)}};
    // Without a check time the key is left out, while "services" is written even when empty.
    if (checkedAt)
        object.insert(u"checkedAt"_s, isoSeconds(*checkedAt));
    return object;
}
