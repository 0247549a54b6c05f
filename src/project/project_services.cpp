/*
 * Goes from the project's remote key to an inventory entry, from that entry's name to the services
 * listing it, and stops with an empty list at the first step that fails or finds nothing.
 */
#include "project/project_services.h"

#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"

#include <algorithm>

QList<TavrinService*> projectServices(const Project& project, const ModelContext& context)
{
    const RemoteSource* remote = project.remote();
    if (!remote || remote->isDeleted())
        return {};
    const QString key = remote->key().toLower();
    const auto refs = context.fetch<TavrinProjectRef>();
    if (!refs)
        return {};
    // The first match wins if two entries carry the same repository; an entry without one is
    // passed over before its value is read.
    const auto ref = std::ranges::find_if(*refs, [&key](const TavrinProjectRef* candidate) {
        return candidate->repo() && candidate->repo()->toLower() == key;
    });
    if (ref == refs->end())
        return {};
    const QString name = (*ref)->name();
    auto services = context.fetch<TavrinService>(
        [&name](const TavrinService& service) { return service.projects().contains(name, Qt::CaseSensitive); });
    if (!services)
        return {};
    std::ranges::stable_sort(*services, {}, &TavrinService::sortOrder);
    return *services;
}
