#include "agentapi/project_summary.h"

#include "agentapi/records/project_dto.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/json_writer.h"

ProjectSummary ProjectSummary::of(const Project& project, const QHash<QString, ProjectRollup>& rollups,
                                  const Calendar& calendar)
{
    ProjectSummary summary{.name = project.name(), .row = project.persistentId()};
    // A record holds texts, whole numbers and truths only, which JSON always writes.
    summary.record = JsonWriter::write(AgentAPI::ProjectDTO(project, rollups, calendar).toJson()).value_or("{}");
    // Deleted members too: until the save they are still in the lists, and the
    // save that takes them out reports them.
    const auto add = [&summary](const auto& objects) {
        for (const ModelObject* object : objects)
            summary.sources.append(object);
    };
    add(project.tasks());
    add(project.pullRequests());
    add(project.reviews());
    if (const Category* category = project.category())
        summary.sources.append(category);
    if (const RemoteSource* remote = project.remote())
        summary.sources.append(remote);
    return summary;
}
