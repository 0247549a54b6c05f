#include "model/task_placement.h"

#include "model/project_task.h"

bool TaskPlacement::isAbove(const ProjectTask& task) const
{
    return kind_ == Kind::before && anchor_ && anchor_->id() == task.id();
}
