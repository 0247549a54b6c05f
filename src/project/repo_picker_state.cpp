/*
 * Runs the connect modal's choices: it reads the repository list of the tab in front, keeps the
 * pick, and has ProjectPlacement tie or untie the repository. Each load takes a new generation
 * number, so a late answer for one tab cannot fill another. A placement begins in startPlacing and
 * ends in finishPlacing, and the waiting text between them also marks the state as busy. The view
 * learns of new phases, picks and problems through changed, while a success ends in close.
 */
#include "project/repo_picker_state.h"

#include "account/combined_repositories.h"
#include "account/project_placement.h"
#include "account/tavrin_client.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "forge/forge_app.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"

RepoPickerState::RepoPickerState(AppState& appState, ModelContext& context, QUuid projectID, Sources sources,
                                 QObject* parent)
    : QObject(parent), m_appState(appState), m_context(context), m_projectID(projectID), m_sources(std::move(sources))
{}

Project* RepoPickerState::project() const
{
    // Looked up by id on each call; no pointer is kept, since the project may be deleted while the
    // modal is open.
    return fetchProject(m_projectID, m_context);
}

void RepoPickerState::load()
{
    // Counted up before the sign-in check, so a load that ends there also outdates the reads
    // before it. The provider is copied so that the answers are combined for the tab they were
    // asked for.
    const int generation = ++m_generation;
    const Provider provider = m_provider;
    if (!m_sources.signedIn(provider)) {
        const QString name = forgeDisplayName(provider);
        // Both forges sign in on the settings window's Connections page.
        m_phase = Failed{QStringLiteral("Connect ") + name + QStringLiteral(" first — Settings, then Connections.")};
        Q_EMIT changed();
        return;
    }
    // The forge and the account are asked at once; the list waits for both,
    // and the account's answer only adds to the forge's.
    struct Reads {
        std::optional<Forge::Result<QList<RepositorySummary>>> forge;
        std::optional<QList<ScanRepo>> account;
    };
    const auto reads = std::make_shared<Reads>();
    // Runs after either answer, in whichever order they come. If the account answers first, the
    // forge's slot is empty and nothing happens; the forge's answer then finds both and sets
    // Loaded. A forge error is shown without waiting for the account.
    const auto settle = [this, generation, provider, reads] {
        if (generation != m_generation || !reads->forge)
            return;
        // The optional tells whether the forge has answered, the expected inside it whether it
        // succeeded; hence one star here and two where the list is read.
        if (!*reads->forge) {
            m_phase = Failed{reads->forge->error().message()};
            Q_EMIT changed();
            return;
        }
        if (!reads->account)
            return;
        m_phase = Loaded{combinedRepositories(**reads->forge, *reads->account, provider)};
        Q_EMIT changed();
    };
    SupabaseAuth* account = m_appState.wide().account();
    if (account && account->phase().kind == SupabaseAuth::Phase::Kind::signedIn) {
        // A failed read of the account is an empty list.
        TavrinClient(*account, account->transport())
            .scanRepos(this, [reads, settle](std::expected<TavrinClient::Repositories, SupabaseError> found) {
                reads->account = found ? found->repos : QList<ScanRepo>{};
                settle();
            });
    } else {
        // Counts as the account's answer when nobody is signed in; left unset, settle would wait
        // for it and the list would stay in Loading.
        reads->account = QList<ScanRepo>{};
    }
    // The callback below holds a copy of this pointer, which keeps the forge alive after load
    // returns.
    const std::shared_ptr<const Forge> forge = m_sources.forge(provider);
    forge->repositories(this, [forge, reads, settle](Forge::Result<QList<RepositorySummary>> listed) {
        reads->forge = std::move(listed);
        settle();
    });
}

void RepoPickerState::begin()
{
    // load counts up from 0, so 0 means that no read has started.
    if (m_generation == 0)
        load();
}

void RepoPickerState::choose(Provider provider)
{
    if (provider == m_provider)
        return;
    m_provider = provider;
    m_selected.reset();
    // Announced before load, whose sign-in check may take a while: the tab moves and the old list
    // goes at once.
    m_phase = Loading{};
    Q_EMIT changed();
    load();
}

void RepoPickerState::select(const RepositorySummary& repository)
{
    m_selected = repository;
    Q_EMIT changed();
}

void RepoPickerState::connectSelected()
{
    Project* project = this->project();
    if (!canConnect() || !project)
        return;
    m_placementProblem.reset();
    const RepositorySummary& picked = *m_selected;
    // The waiting text is set before place is called. The other way round, a callback that came at
    // once would clear it first, and the state would then stay busy.
    startPlacing(QStringLiteral("Placing ") + picked.ownerLogin + u'/' + picked.name + QStringLiteral(" in Tavrin…"));
    ProjectPlacement::place(*project, picked.ownerLogin, picked.name, picked.packagesOnly ? QString() : picked.id,
                            m_provider, m_context, m_appState.wide().account(), m_appState.wide(), this,
                            [this](std::expected<void, ProjectPlacement::Failure> placed) {
                                finishPlacing(placed, QStringLiteral("Connected here, but not placed in Tavrin: "));
                            });
}

void RepoPickerState::disconnectRepository()
{
    Project* project = this->project();
    // With the project gone there is nothing to untie, so the modal closes even if a placement is
    // still waiting.
    if (!project)
        return close();
    if (isPlacing())
        return;
    m_placementProblem.reset();
    startPlacing(QStringLiteral("Taking it out of Tavrin…"));
    ProjectPlacement::remove(*project, m_context, m_appState.wide().account(), m_appState.wide(), this,
                             [this](std::expected<void, ProjectPlacement::Failure> removed) {
                                 finishPlacing(removed, QStringLiteral("Disconnected here, but still in Tavrin: "));
                             });
}

void RepoPickerState::startPlacing(const QString& waiting)
{
    m_waiting = waiting;
    Q_EMIT changed();
}

void RepoPickerState::finishPlacing(const std::expected<void, ProjectPlacement::Failure>& result, const QString& lead)
{
    // Cleared before changed is sent, so the buttons can come back on together with the message.
    m_waiting.reset();
    if (result)
        return close();
    // A refusal wrote nothing, so it is said in its own words alone.
    const bool refused = std::holds_alternative<ProjectPlacement::Refusal>(result.error());
    m_placementProblem = (refused ? QString() : lead) + ProjectPlacement::message(result.error());
    Q_EMIT changed();
}

void RepoPickerState::close()
{
    m_appState.modals().setRepoPickerProjectID(std::nullopt);
}

QString RepoPickerState::footerNote() const
{
    // The first that applies wins: problem, wait, no pick, pick. A problem does not hide a wait,
    // since both callers of startPlacing clear it beforehand.
    if (m_placementProblem)
        return *m_placementProblem;
    if (m_waiting)
        return *m_waiting;
    if (!m_selected)
        return QStringLiteral("Select a repository");
    return QStringLiteral("Connecting ") + m_selected->ownerLogin + QLatin1Char('/') + m_selected->name;
}

bool RepoPickerState::hasRemote() const
{
    const Project* project = this->project();
    return project && project->remote() && !project->remote()->isDeleted();
}

QString RepoPickerState::keyOf(const RepositorySummary& repository) const
{
    // Built from the tab in front, so it fits rows of the present list; choose drops that list
    // when the tab changes.
    return rawText(m_provider) + QLatin1Char(':') + repository.ownerLogin + QLatin1Char('/') + repository.name;
}

bool RepoPickerState::isCurrent(const RepositorySummary& repository) const
{
    // hasRemote goes first because it rules out a null project and a null remote before the chain
    // reads them. Acme/Site and acme/site count as the same repository.
    return hasRemote() && project()->remote()->key().compare(keyOf(repository), Qt::CaseInsensitive) == 0;
}

BenchByRepo RepoPickerState::others() const
{
    QList<Project*> others = m_context.fetch<Project>().value_or(QList<Project*>{});
    // Left in, the project would show its own repository as taken by itself. A failed fetch counts
    // as no other projects, so no row is marked taken then.
    others.removeIf([this](const Project* other) { return other->id() == m_projectID; });
    return BenchByRepo(others);
}

std::optional<QString> RepoPickerState::takenBy(const RepositorySummary& repository, const BenchByRepo& others) const
{
    if (const Project* holder = others.project(keyOf(repository)))
        return holder->name();
    return std::nullopt;
}

#include "moc_repo_picker_state.cpp"
