#include "model/task_placement.h"

#include "model/project_task.h"

bool TaskPlacement::isAbove(const ProjectTask& task) const
{
    return m_kind == Kind::before && m_anchor && m_anchor->id() == task.id();
}
