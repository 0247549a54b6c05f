#include "bench/section_choice.h"

#include "app/app_state.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"

#include <algorithm>

Project* SectionChoice::projectFor(const std::optional<QUuid>& id, const QList<Project*>& projects)
{
    if (!id)
        return nullptr;
    const auto found = std::ranges::find_if(projects, [&id](const Project* project) { return project->id() == *id; });
    return found == projects.end() ? nullptr : *found;
}

SectionChoice SectionChoice::choose(const AppState& state, const QList<Project*>& projects)
{
    if (Project* gate = projectFor(state.gate().gateProjectID(), projects)) {
        if (state.gate().gateClosedChange()) {
            const bool gitlab = gate->remote() && gate->remote()->providerRaw() == rawText(Provider::gitlab);
            return {
                .kind = Kind::gateClosed, .project = gate, .provider = gitlab ? Provider::gitlab : Provider::github};
        }
        if (const std::optional<QString> node = state.gate().gatePullRequestNodeID()) {
            const QList<PullRequestCache*> live = gate->livePullRequests();
            const auto found =
                std::ranges::find_if(live, [&node](const PullRequestCache* cache) { return cache->nodeID() == *node; });
            if (found != live.end())
                return {.kind = Kind::gateOpen, .project = gate, .cache = *found};
        }
    }
    if (Project* changes = projectFor(state.place().changesProjectID(), projects))
        return {.kind = Kind::changes, .project = changes};
    if (Project* page = projectFor(state.place().openProjectID(), projects))
        return {.kind = Kind::projectPage, .project = page};
    switch (state.place().benchSection()) {
    case BenchSection::code:
        return {.kind = Kind::code};
    case BenchSection::dashboard:
        return {.kind = Kind::dashboard};
    case BenchSection::planning:
        break;
    }
    const bool search = state.search().benchQuery().has_value();
    switch (state.place().benchView()) {
    case BenchView::board:
        return {.kind = Kind::board, .showsSearch = search};
    case BenchView::list:
        return {.kind = Kind::list, .showsSearch = search};
    case BenchView::week:
        return {.kind = Kind::week};
    }
    return {};
}
