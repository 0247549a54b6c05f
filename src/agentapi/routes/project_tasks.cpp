/*
 * Lists a project's live tasks as records in one order across its columns.
 */
#include "agentapi/agent_api.h"

#include "agentapi/records/task_dto.h"
#include "model/project.h"
#include "model/project_task.h"

#include <algorithm>

QList<AgentAPI::TaskDTO> AgentAPI::projectTasks(const Project& project) const
{
    // One list across the columns, each column numbering its own tasks.
    QList<ProjectTask*> tasks = project.liveTasks();
    // Sort indexes repeat between columns, so the creation time breaks ties: two tasks with index
    // 0 in different columns come out oldest first, before any task with index 1.
    std::ranges::stable_sort(tasks, [](const ProjectTask* a, const ProjectTask* b) {
        if (a->sortIndex() != b->sortIndex())
            return a->sortIndex() < b->sortIndex();
        return a->createdAt() < b->createdAt();
    });
    QList<TaskDTO> records;
    for (const ProjectTask* task : tasks)
        records.append(TaskDTO(*task, calendar));
    return records;
}
