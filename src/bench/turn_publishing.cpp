#include "bench/turn_publishing.h"

#include "agents/claude_sessions.h"
#include "app/app_wide.h"
#include "bench/agent_draft.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/handoff_store.h"
#include "forge/forge_services.h"
#include "forge/repo_slug.h"
#include "model/project.h"
#include "platform/store/model_context.h"

#include <QPointer>

void TurnPublishing::pushTokens(AppWide& wide, const QString& remotePath, const QObject* context,
                                TurnPublish::TokensDone done)
{
    ForgeServices* forges = wide.forges();
    const std::optional<RepoSlug> slug = RepoSlug::parse(remotePath);
    if (!forges || !slug)
        return done({});
    forges->pushTokens(*slug, context, std::move(done));
}

TurnPublish& TurnPublishing::of(AppWide& wide, ModelContext& context)
{
    if (auto* made = wide.findChild<TurnPublish*>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    auto* publish = new TurnPublish(HandoffStore::of(wide.defaults()), wide.defaults(), &wide);
    // A push sends only the token of the login that reaches the repository,
    // as the review gate's push does.
    publish->remoteTokens = [&wide](const QString& remotePath, const QObject* asking, TurnPublish::TokensDone done) {
        pushTokens(wide, remotePath, asking, std::move(done));
    };
    publish->openDraft = [&wide, store = QPointer(&context)](const AgentHandoff::Handoff& handoff, CodingAgent agent,
                                                             std::function<void(TurnPublish::DraftOpened)> answer) {
        const QList<Project*> projects = store ? store->fetch<Project>().value_or(QList<Project*>{}) : QList<Project*>{};
        AgentDraft::open(wide, projects, handoff, agent, std::move(answer));
    };
    publish->tell = [&wide](const QString& notice, WorkspaceMessages::Lead lead) {
        const QList<CodeWorkspace*>& workspaces = CodeWorkspace::live();
        if (workspaces.isEmpty())
            wide.showReadStatus(notice);
        else
            workspaces.constFirst()->tell(notice, lead);
    };
    QObject::connect(&ClaudeSessions::shared(), &ClaudeSessions::turnEnded, publish, &TurnPublish::publishAfterTurn);
    return *publish;
}
