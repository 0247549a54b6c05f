/*
 * Carries one open through its steps: push the head if it is the local branch, send the request,
 * then sync the project until the new change is among its cached requests. Each step goes on from
 * the answer to the one before, with this object as the context of the calls. The project is kept
 * as an id and looked up again after a wait, since it may be gone by then. An object serves one
 * open and ends in deleteLater.
 */
#include "project/new_change_opening.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"

#include <QTimer>

// The AppState is the parent, so the open does not end with the modal. m_sync is built from
// m_services, which works because m_services is declared before it.
NewChangeOpening::NewChangeOpening(AppState& appState, ModelContext& context, QUuid projectID,
                                   std::shared_ptr<NewChangeState> state, NewChangeFlow::Services services)
    : QObject(&appState), m_appState(appState), m_context(context), m_projectID(projectID), m_state(std::move(state)),
      m_services(std::move(services)), m_sync(m_services.forge)
{
    connect(&appState.branchModals(), &BranchModals::openingChangeProjectIDChanged, this, [this] {
        // The flag is never set back. If the field goes from this project to none and back again,
        // comparing ids alone would take the new modal for the old one.
        if (m_appState.branchModals().openingChangeProjectID() != m_projectID)
            m_modalLeft = true;
    });
}

void NewChangeOpening::start()
{
    const auto& local = m_state->local();
    // pushesFirst is true only with a local branch, so `local` may be dereferenced after this
    // check.
    if (!m_state->pushesFirst()) {
        send();
        return;
    }
    const Project* project = fetchProject(m_projectID, m_context);
    m_services.pushTokens(project ? project->remote() : nullptr, this,
                          [this, branch = local->name, folder = local->checkout.toLocalFile()](const QStringList& tokens) {
                              NewChangeFlow::pushBranch(branch, folder, tokens, this,
                                                        [this](std::optional<QString> problem) {
                                                            if (problem)
                                                                fail(*problem);
                                                            else
                                                                send();
                                                        });
                          });
}

void NewChangeOpening::send()
{
    const Project* project = fetchProject(m_projectID, m_context);
    if (!project || !m_state->head()) {
        deleteLater();
        return;
    }
    const QString head = m_state->head()->name;
    const QString body = Forge::changeBody(m_state->summary(), project->issueRefForBranch(head));
    const auto repository = SyncService::repository(*project);
    if (!repository) {
        fail(repository.error().message());
        return;
    }
    const std::shared_ptr<const Forge> forge = m_services.forge(repository->remote->provider());
    auto done = [this, forge](Forge::Result<OpenedChange> opened) {
        if (opened)
            arrived(*opened);
        else
            fail(opened.error().message());
    };
    // Both operations take the same arguments, so the draft toggle only selects which member
    // function is called.
    const auto operation = m_state->asDraft() ? &Forge::openDraftChange : &Forge::openChange;
    (forge.get()->*operation)(repository->slug, repository->remote->nodeID(), head, m_state->base(),
                              m_state->trimmedTitle(), body, this, std::move(done));
}

void NewChangeOpening::arrived(const OpenedChange& change)
{
    // The opening flag stays set beside this one. Either blocks another open through canOpen, and
    // buttonLabel looks at the arriving change first.
    m_state->setArriving(NewChangeState::Arriving{change.number, change.nodeID});
    m_appState.wide().showReadStatus(QStringLiteral("Opened ") + m_state->numberText(change.number) +
                                     QStringLiteral("."));
    readIn(0, change);
}

bool NewChangeOpening::modalShowsProject() const
{
    return !m_modalLeft && m_appState.branchModals().openingChangeProjectID() == m_projectID;
}

void NewChangeOpening::readIn(int attempt, const OpenedChange& change)
{
    const auto tryOnce = [this, attempt, change] {
        Project* project = fetchProject(m_projectID, m_context);
        // Asked before each sync, so leaving the modal also ends the repeated reading.
        if (!modalShowsProject() || !project) {
            deleteLater();
            return;
        }
        m_sync.sync({project}, m_context, QDateTime::currentDateTimeUtc(), this, [this, attempt, change](const auto&) {
            // Looked up again because the sync has run in between. The change is matched by its
            // node ID among the project's live requests.
            Project* project = fetchProject(m_projectID, m_context);
            const QList<PullRequestCache*> cached = project ? project->livePullRequests() : QList<PullRequestCache*>{};
            const auto found = std::ranges::find(cached, change.nodeID, &PullRequestCache::nodeID);
            if (found != cached.end())
                finish(change, *found);
            else if (attempt + 1 < int(m_services.readInDelays.size()))
                readIn(attempt + 1, change);
            else
                finish(change, nullptr);
        });
    };
    // Attempt 0 runs at once, without its entry in the delays. Attempt 3 waits 3 seconds, counted
    // from the answer to attempt 2, and with six delays attempt 5 is the last, as 5 + 1 < 6 is
    // false.
    if (attempt == 0)
        tryOnce();
    else
        QTimer::singleShot(m_services.readInDelays[attempt], this, tryOnce);
}

void NewChangeOpening::finish(const OpenedChange& change, PullRequestCache* cached)
{
    // This only queues the deletion, so the members can still be used below.
    deleteLater();
    const Project* project = fetchProject(m_projectID, m_context);
    if (!modalShowsProject() || !project)
        return;
    // Comes after the modalShowsProject check because it clears the very id that check compares.
    NewChangeFlow::dismiss(m_appState);
    if (cached) {
        m_appState.openGate(*project, *cached);
        return;
    }
    // No attempt found the change in the cache, so there is nothing to open yet; a further read is
    // asked for and the status says so.
    AppWide& wide = m_appState.wide();
    wide.askForForgeRead();
    wide.showReadStatus(QStringLiteral("Opened ") + m_state->numberText(change.number) +
                        QStringLiteral(" — it'll appear on the next read."));
}

void NewChangeOpening::fail(const QString& problem)
{
    m_state->setProblem(problem);
    // Ending the opening enables the button again if canOpen allows it, and a new try makes a new
    // NewChangeOpening.
    m_state->setOpening(false);
    deleteLater();
}

#include "moc_new_change_opening.cpp"
