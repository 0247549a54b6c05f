/*
 * Lists the projects in name order as records, each built with the same counts and calendar. A
 * failed fetch gives an empty list.
 */
#include "agentapi/agent_api.h"

#include "agentapi/records/project_dto.h"
#include "model/project.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"

#include <algorithm>

QList<AgentAPI::ProjectDTO> AgentAPI::listProjects() const
{
    QList<Project*> projects = context->fetch<Project>().value_or(QList<Project*>{});
    const NameOrder order;
    std::ranges::stable_sort(projects, [&order](const Project* a, const Project* b) {
        return order(a->name(), b->name());
    });
    // Asked for once, before the loop, and shared by the records; with no rollups function set
    // they get an empty hash.
    const QHash<QString, ProjectRollup> counts = rollups ? rollups() : QHash<QString, ProjectRollup>{};
    QList<ProjectDTO> records;
    records.reserve(projects.size());
    for (const Project* project : projects)
        records.append(ProjectDTO(*project, counts, calendar));
    return records;
}
