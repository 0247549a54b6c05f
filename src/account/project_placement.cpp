#include "account/project_placement.h"

#include "app/app_wide.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"

namespace {

// The project other than `project` that has a live repository under `key`.
const Project* placementHolder(const Project& project, const QString& key, const ModelContext& context)
{
    for (const Project* other : context.fetch<Project>().value_or(QList<Project*>{})) {
        const RemoteSource* remote = other->remote();
        if (other != &project && !other->isDeleted() && remote && !remote->isDeleted() &&
            remote->key().compare(key, Qt::CaseInsensitive) == 0)
            return other;
    }
    return nullptr;
}

void savePlacement(ModelContext& context, AppWide& wide)
{
    // A failed save is shown by the store's health; the link stays in memory.
    (void)saveBench(context);
    wide.setPackagesToken(wide.packagesToken() + 1);
}

} // namespace

QString ProjectPlacement::Refusal::message() const
{
    return slug + QStringLiteral(" already backs ") + projectName + QStringLiteral(". Disconnect it there first.");
}

std::expected<void, ProjectPlacement::Refusal> ProjectPlacement::place(Project& project, const QString& owner,
                                                                       const QString& name, const QString& nodeID,
                                                                       Provider provider, ModelContext& context,
                                                                       AppWide& wide)
{
    const QString slug = owner + QLatin1Char('/') + name;
    const QString key = rawText(provider) + QLatin1Char(':') + slug;
    if (const Project* holder = placementHolder(project, key, context))
        return std::unexpected(Refusal{slug, holder->name()});
    project.disconnectRemote(context);
    project.setRemote(context.insert(ModelObject::make<RemoteSource>(owner, name, nodeID, provider)));
    savePlacement(context, wide);
    return {};
}

void ProjectPlacement::remove(Project& project, ModelContext& context, AppWide& wide)
{
    const RemoteSource* remote = project.remote();
    if (!remote || remote->isDeleted())
        return;
    project.disconnectRemote(context);
    savePlacement(context, wide);
}
