#include "model/demo_bench.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/default_categories.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/time_entry.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"

#include <algorithm>

namespace SeedData {
namespace {

constexpr qint64 secondsPerDay = 86'400;

// The stand-in store in memory is thrown away at quit; seeding it would also
// set the flag, and the store on disk would never get its demo.
bool storeIsTemporary()
{
    return StoreHealth::shared().inMemoryReason().has_value();
}

std::unexpected<StoreError> skipSeeding(const char* what, const StoreError& error)
{
    qCWarning(lcStore, "Not seeding the bench, %s could not be read: %s", what, qPrintable(error.message()));
    return std::unexpected(error);
}

// Whether `task` is still the seeded one of `spec`, changed at `stamp` with
// its project, and nothing hangs on it.
bool isSeededTask(const ProjectTask& task, const TaskSpec& spec, const QDateTime& stamp, ModelContext& context)
{
    return !task.isDeleted() && task.updatedAt() == stamp && task.title() == spec.title && task.note() == spec.note &&
           task.column() == spec.column && task.priority() == spec.priority && task.nextKind() == spec.kind &&
           task.plannedDays().isEmpty() && TaskAttachments::files(task.id(), context).isEmpty();
}

// Whether `project` is still as seeding left it. Seeding saves a project and
// its tasks in one save, so they share one `updatedAt`, and any later edit of
// one of them stamps it past that; the content is compared too, as a single
// save that changes the project and every task (finishing it) stamps them
// all alike.
bool isPristine(const Project& project, ModelContext& context)
{
    const auto spec = std::ranges::find(projects(), project.name(), &ProjectSpec::name);
    if (spec == projects().end() || project.stage() != spec->stage || project.detail() != spec->detail ||
        project.closingNote() != spec->closing ||
        project.completedAt().has_value() != spec->completedDaysAgo.has_value() || !project.timeEntries().isEmpty())
        return false;
    QList<ProjectTask*> tasks = project.tasks();
    if (tasks.size() != spec->tasks.size())
        return false;
    std::ranges::sort(tasks, {}, &ProjectTask::sortIndex);
    for (qsizetype index = 0; index < tasks.size(); ++index)
        if (tasks[index]->sortIndex() != double(index) ||
            !isSeededTask(*tasks[index], spec->tasks[index], project.updatedAt(), context))
            return false;
    return true;
}

} // namespace

std::expected<CategoriesByName, StoreError> categoriesByName(ModelContext& context, MakeDefaults make)
{
    const auto fetched = context.fetch<Category>();
    if (!fetched)
        return skipSeeding("the categories", fetched.error());

    CategoriesByName byName;
    for (Category* category : *fetched)
        if (!byName.contains(category->name()))
            byName.insert(category->name(), category);
    if (!fetched->isEmpty() || storeIsTemporary() || make == MakeDefaults::no)
        return byName;

    byName = insertDefaultCategories(context);
    // Saved as made, not stamped: any edit of a default, here or elsewhere,
    // is newer. Their ids are fresh until a sync gives them the account's.
    if (auto saved = context.save(); !saved)
        StoreHealth::shared().record(saved.error(), QStringLiteral("saving"));
    return byName;
}

CategoriesByName insertDefaultCategories(ModelContext& context)
{
    CategoriesByName byName;
    const QList<CategorySpec>& specs = categories();
    for (qsizetype position = 0; position < specs.size(); ++position) {
        const CategorySpec& spec = specs[position];
        auto made = ModelObject::make<Category>(spec.name, spec.hueIndex, int(position), spec.links);
        made->setUpdatedAt(defaultCategoryTime());
        byName.insert(spec.name, context.insert(made));
    }
    return byName;
}

std::expected<void, StoreError> seedIfNeeded(ModelContext& context, Defaults& defaults,
                                             const CategoriesByName& categories, const QDateTime& now)
{
    if (defaults.boolValue(DefaultsKeys::didSeedStore).value_or(DefaultsKeys::didSeedStoreAbsent) || storeIsTemporary())
        return {};

    const auto projectCount = context.count<Project>();
    if (!projectCount)
        return skipSeeding("the projects", projectCount.error());
    if (*projectCount == 0)
        for (const ProjectSpec& spec : projects())
            makeProject(context, categories.value(spec.categoryName), now, spec);

    defaults.setBool(DefaultsKeys::didSeedStore, true);
    return {};
}

Project* makeProject(ModelContext& context, Category* category, const QDateTime& now, const ProjectSpec& spec)
{
    std::optional<QDateTime> completedAt;
    if (spec.completedDaysAgo)
        completedAt = now.addSecs(-*spec.completedDaysAgo * secondsPerDay);
    Project* project = context.insert(ModelObject::make<Project>(
        spec.name, category, spec.stage, spec.detail, QDateTime::currentDateTimeUtc(), completedAt, spec.closing));
    // One moment for the project and its tasks, as the save that stamps
    // them gives: that is how an untouched sample is told apart.
    project->setUpdatedAt(now);

    const qsizetype count = spec.tasks.size();
    for (qsizetype index = 0; index < count; ++index) {
        const TaskSpec& task = spec.tasks[index];
        std::optional<QDateTime> due;
        if (task.dueInDays)
            due = now.addSecs(*task.dueInDays * secondsPerDay);
        auto made = ModelObject::make<ProjectTask>(task.title, task.note, task.column, task.priority, task.kind, due,
                                                   now.addSecs(-(count - index) * 60), double(index));
        made->setUpdatedAt(now);
        // Joining the project brings the task into the project's context.
        made->setProject(project);
    }
    return project;
}

QList<Project*> demoProjects(const ModelContext& context)
{
    return context
        .fetch<Project>([](const Project& project) {
            return demoProjectNames().contains(project.name()) && !project.remote() && project.reviews().isEmpty();
        })
        .value_or(QList<Project*>());
}

QList<Project*> pristineDemoProjects(ModelContext& context)
{
    QList<Project*> pristine = demoProjects(context);
    pristine.removeIf([&context](const Project* project) { return !isPristine(*project, context); });
    return pristine;
}

qsizetype removeDemo(ModelContext& context)
{
    // The samples are the projects: the default categories they were in stay.
    const QList<Project*> untouched = demoProjects(context);
    for (Project* project : untouched)
        context.remove(project);
    saveBench(context);
    return untouched.size();
}

} // namespace SeedData
