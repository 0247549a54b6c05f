#include "model/project_state.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "platform/store/model_context.h"

ProjectState::ProjectState(const Project& project)
    : id(project.id()), name(project.name()), detail(project.detail()),
      categoryID(project.category() ? std::optional(project.category()->id()) : std::nullopt), stage(project.stage()),
      completedAt(project.completedAt()), closingNote(project.closingNote()), sortIndex(project.sortIndex()),
      isUnseen(project.isUnseen())
{}

void ProjectState::apply(ModelContext& context) const
{
    Project* project = fetchProject(id, context);
    if (!project)
        return;
    project->setName(name);
    project->setDetail(detail);
    project->setCategory(fetchCategory(categoryID, context));
    project->setStage(stage);
    project->setCompletedAt(completedAt);
    project->setClosingNote(closingNote);
    project->setSortIndex(sortIndex);
    project->setIsUnseen(isUnseen);
    (void)saveBench(context);
}
