/*
 * Supplies what the changes page shows and carries out what its clicks ask for. Open changes are
 * taken from the project on each call, while finished ones are read from the forge on demand and
 * kept in m_closed. Both setTab() and shown() lead to loadClosedIfNeeded(), and finishLoad() ends
 * a read by storing a list or a failure. The changed signal tells the page to ask again.
 */
#include "project/changes_view_state.h"

#include "app/app_state.h"
#include "forge/forge_services.h"
#include "forge/sync_service.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/store/model_context.h"

#include <algorithm>

ChangesViewState::ChangesViewState(AppState& state, ModelContext& context, ForgeServices& forges, Project& project,
                                   QObject* parent)
    : QObject(parent), m_state(state), m_context(context), m_forges(forges), m_project(project)
{
    // The store's signal is passed on as this object's own, which is how the results of a sync
    // reach the page.
    connect(&m_context, &ModelContext::changed, this, &ChangesViewState::changed);
}

ChangesViewState::~ChangesViewState() = default;

bool ChangesViewState::isGitLab() const
{
    const RemoteSource* remote = m_project.remote();
    return remote && remote->providerRaw() == u"gitlab";
}

QString ChangesViewState::pageTitle() const
{
    return isGitLab() ? QStringLiteral("Merge Requests") : QStringLiteral("Pull Requests");
}

QString ChangesViewState::openButtonTitle() const
{
    return isGitLab() ? QStringLiteral("Open MR") : QStringLiteral("Open PR");
}

QList<PullRequestCache*> ChangesViewState::openList() const
{
    QList<PullRequestCache*> open = m_project.livePullRequests();
    // The default comparison puts the earliest creation time first, and the stable sort keeps the
    // project's order for equal times.
    std::ranges::stable_sort(open, {}, &PullRequestCache::createdAt);
    return open;
}

bool ChangesViewState::isUnread(const PullRequestCache& request) const
{
    return m_project.needsReading(request);
}

int ChangesViewState::stillToRead() const
{
    return int(m_project.readingQueue().size());
}

ReviewRecord* ChangesViewState::recordFor(const ClosedChange& change) const
{
    const QList<ReviewRecord*> reviews = m_project.liveReviews();
    const auto found = std::ranges::find(reviews, change.nodeID, &ReviewRecord::pullRequestNodeID);
    return found == reviews.end() ? nullptr : *found;
}

void ChangesViewState::shown()
{
    // The outcome shows through the store; a failure is not this page's to tell.
    delete m_refresh;
    // A fresh receiver for this sync; the first time round m_refresh is null, which delete
    // accepts.
    m_refresh = new QObject(this);
    m_forges.syncService().sync({&m_project}, m_context, QDateTime::currentDateTimeUtc(), m_refresh,
                                [](const auto&) {});
    loadClosedIfNeeded();
}

void ChangesViewState::setTab(Tab tab)
{
    if (tab == m_tab)
        return;
    // Set before the load below, which tests it to decide whether to read.
    m_tab = tab;
    // A read stopped this way leaves the list not read, so it reads again
    // when the tab comes back.
    if (m_load) {
        // Deleting the object also clears the QPointer, so loadClosedIfNeeded() no longer sees a
        // read in flight.
        delete m_load.data();
        m_isLoading = false;
    }
    loadClosedIfNeeded();
    Q_EMIT changed();
}

void ChangesViewState::loadClosedIfNeeded()
{
    // A list already read is kept. A failure is kept too, so returning to the tab shows it again
    // without a new read. An empty answer leaves no trace, so the next choice of the tab reads
    // once more.
    if (m_tab != Tab::closed || !m_closed.isEmpty() || m_failure || m_load)
        return;
    m_isLoading = true;
    m_failure.reset();
    const std::expected<SyncService::Repository, ClientError> repository = SyncService::repository(m_project);
    // No request has been started here, so m_load stays null; finishLoad() takes back the loading
    // flag.
    if (!repository)
        return finishLoad(std::unexpected(repository.error().message()));
    auto* load = new QObject(this);
    m_load = load;
    const std::shared_ptr<const Forge> forge = m_forges.forge(provider());
    // The callback holds the shared pointer, which keeps the forge alive until the answer arrives.
    forge->closedChanges(repository->slug, closedLimit, load,
                         [this, load, forge](Forge::Result<QList<ClosedChange>> result) {
                             // The read counts as over before its result is handed on. Its object
                             // goes through deleteLater() because this callback is still running
                             // on its behalf.
                             m_load.clear();
                             load->deleteLater();
                             if (!result)
                                 return finishLoad(std::unexpected(result.error().message()));
                             finishLoad(*std::move(result));
                         });
    Q_EMIT changed();
}

void ChangesViewState::finishLoad(std::expected<QList<ClosedChange>, QString> result)
{
    m_isLoading = false;
    if (result)
        m_closed = *std::move(result);
    else
        m_failure = result.error();
    Q_EMIT changed();
}

void ChangesViewState::back()
{
    if (const std::optional<BenchLocation> newest = m_state.navigation().popHistory()) {
        m_state.restore(*newest);
        return;
    }
    m_state.place().setChangesProjectID(std::nullopt);
}

void ChangesViewState::open(const PullRequestCache& request)
{
    m_state.openGate(m_project, request);
}

void ChangesViewState::open(const ClosedChange& change)
{
    m_state.openClosedChange(m_project, change);
}

void ChangesViewState::startNewChange()
{
    m_state.branchModals().setOpeningChangeProjectID(m_project.id());
}

#include "moc_changes_view_state.cpp"
