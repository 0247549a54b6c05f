/*
 * Fetches the branch list for the modal and starts an open, putting results and failures into the
 * shared NewChangeState instead of returning them. The list goes from the forge straight into the
 * state, or first through one background git call when the local branch is not among the remote
 * ones. An open is handed to a NewChangeOpening that works on the same state.
 */
#include "project/new_change_flow.h"

#include "app/app_state.h"
#include "forge/sync_service.h"
#include "git/git_branches.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/remote_source.h"
#include "platform/background_work.h"
#include "project/new_change_opening.h"

#include <algorithm>

NewChangeFlow::NewChangeFlow(AppState& appState, ModelContext& context, QUuid projectID,
                             std::shared_ptr<NewChangeState> state, Services services, QObject* parent)
    : QObject(parent), m_appState(appState), m_context(context), m_projectID(projectID), m_state(std::move(state)),
      m_services(std::move(services))
{}

void NewChangeFlow::load()
{
    const Project* project = fetchProject(m_projectID, m_context);
    if (!project)
        return;
    const auto repository = SyncService::repository(*project);
    if (!repository) {
        m_state->fail(repository.error().message());
        return;
    }
    const std::shared_ptr<const Forge> forge = m_services.forge(repository->remote->provider());
    forge->branches(repository->slug, this, [this, forge](Forge::Result<QList<BranchSummary>> branches) {
        if (!branches) {
            m_state->fail(branches.error().message());
            return;
        }
        const auto& local = m_state->local();
        // The commit line is read only for a local branch the forge did not list. With no local
        // branch, or a listed one, the branches go straight in.
        if (!local || std::ranges::find(*branches, local->name, &BranchSummary::name) != branches->end()) {
            m_state->load(std::move(*branches));
            return;
        }
        runInBackground(
            this, [folder = local->checkout.toLocalFile()] { return GitBranches::lastCommitLine(folder); },
            [this, branches = std::move(*branches)](const QString& line) { m_state->load(branches, line); });
    });
}

void NewChangeFlow::open()
{
    if (!m_state->head() || m_state->isOpening())
        return;
    // Set before the work starts, so a second call during the push or the request returns at the
    // check above.
    m_state->setOpening(true);
    // A problem from an earlier try goes, and the footer returns to the hint. The object made next
    // parents itself to the AppState and deletes itself.
    m_state->setProblem(std::nullopt);
    (new NewChangeOpening(m_appState, m_context, m_projectID, m_state, m_services))->start();
}

void NewChangeFlow::pushBranch(const QString& branch, const QString& folder, const QStringList& tokens, QObject* owner,
                               PushDone done)
{
    runInBackground(
        owner, [branch, folder, tokens] { return GitBranches::push(branch, folder, tokens); }, std::move(done));
}

void NewChangeFlow::dismiss(AppState& appState)
{
    appState.branchModals().setOpeningChangeProjectID(std::nullopt);
    appState.branchModals().setOpeningChangeBranch(std::nullopt);
}

#include "moc_new_change_flow.cpp"
