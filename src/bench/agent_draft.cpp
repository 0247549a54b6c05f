#include "bench/agent_draft.h"

#include "app/app_wide.h"
#include "forge/client_error.h"
#include "forge/forge_services.h"
#include "forge/sync_service.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

Project* agentDraftProject(const QList<Project*>& projects, const QString& remotePath)
{
    for (Project* project : projects) {
        const RemoteSource* remote = project->isDeleted() ? nullptr : project->remote();
        if (remote && (remote->owner() + u'/' + remote->repo()).toLower() == remotePath.toLower())
            return project;
    }
    return nullptr;
}

} // namespace

void AgentDraft::open(AppWide& wide, const QList<Project*>& projects, const AgentHandoff::Handoff& handoff,
                      CodingAgent agent, std::function<void(TurnPublish::DraftOpened)> answer)
{
    if (!handoff.remotePath) {
        answer(std::unexpected(TurnPublish::DraftRefused{QStringLiteral("no Tavrin project is connected to this repository.")}));
        return;
    }
    Project* project = agentDraftProject(projects, *handoff.remotePath);
    if (!project) {
        answer(std::unexpected(
            TurnPublish::DraftRefused{QStringLiteral("no Tavrin project is connected to ") + *handoff.remotePath + u'.'}));
        return;
    }
    // A change opened on the branch already, by the user or an earlier run
    // whose number was lost, is the draft.
    QList<PullRequestCache*> open = project->livePullRequests();
    std::ranges::stable_sort(open, {}, &PullRequestCache::createdAt);
    const auto existing = std::ranges::find(open, handoff.branch, &PullRequestCache::headRefName);
    if (existing != open.end()) {
        answer((*existing)->number());
        return;
    }
    const auto repository = SyncService::repository(*project);
    ForgeServices* forges = wide.forges();
    if (!repository || !forges) {
        answer(std::unexpected(
            TurnPublish::DraftRefused{repository ? ForgeServices::absentMessage() : repository.error().message()}));
        return;
    }
    const QString cachedBase = repository->remote->cachedDefaultBranch();
    const QString base = cachedBase.isEmpty() ? handoff.base : cachedBase;
    const Provider provider = repository->remote->provider();
    const std::shared_ptr<const Forge> forge = forges->forge(provider);
    // A hand-in of the branch waits while the draft is being opened, so the
    // two never open two changes.
    AgentHandoff::openingBranches().insert(handoff.branch);
    // The answer must come even when the window that asked has closed: the
    // app's after-turn bookkeeping waits for it.
    forge->openDraftChange(
        repository->slug, repository->remote->nodeID(), handoff.branch, base, handoff.title,
        AgentHandoff::pullRequestBody(handoff, codingAgentName(agent), std::nullopt), QCoreApplication::instance(),
        [wide = QPointer(&wide), forge, provider, handoff, agent,
         answer = std::move(answer)](Forge::Result<OpenedChange> opened) {
            AgentHandoff::openingBranches().remove(handoff.branch);
            if (!opened) {
                // Not signed in: Settings ▸ Connections signs in, as the review
                // gate leads there.
                const bool signsIn = opened.error().kind == ClientError::Kind::notAuthenticated;
                answer(std::unexpected(TurnPublish::DraftRefused{
                    opened.error().message(),
                    signsIn ? WorkspaceMessages::Lead::connections : WorkspaceMessages::Lead::none}));
                return;
            }
            if (wide)
                wide->showReadStatus(codingAgentName(agent) + QStringLiteral("'s work on \u201C") + handoff.title +
                                     QStringLiteral("\u201D is a draft ") + changeNumberText(provider, opened->number) +
                                     QStringLiteral(" now."));
            answer(opened->number);
        });
}
