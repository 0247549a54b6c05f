#include "forge/sync_service.h"

#include "forge/forge_app.h"
#include "forge/issue_import.h"
#include "forge/pull_request_refresh.h"
#include "forge/repository_facts.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/log.h"
#include "platform/store/model_context.h"

#include <QPointer>

namespace {

// A head commit older than this is no news: the move happened while nobody
// read the repository.
constexpr qint64 freshTipSeconds = 1800;

struct SyncEntry {
    Project* project;
    RepoSlug slug;
};

struct SyncGroup {
    Provider provider;
    QList<SyncEntry> entries;
};

// Where one sync stands between its provider reads.
struct SyncRun {
    SyncService service;
    QList<SyncGroup> groups;
    ModelContext* context;
    QDateTime now;
    QPointer<const QObject> receiver;
    SyncService::Done done;
    std::shared_ptr<const Forge> forge;
    SyncService::Outcome outcome;
    std::optional<ClientError> error;
    qsizetype next = 0;
};

QList<SyncGroup> groupsOf(const QList<Project*>& projects)
{
    QList<SyncGroup> groups;
    for (Project* project : projects) {
        const RemoteSource* remote = project->remote();
        if (!remote)
            continue;
        // An owner holding a slash makes more than two parts: no repository.
        const std::optional<RepoSlug> slug = RepoSlug::parse(remote->fullName());
        if (!slug)
            continue;
        const Provider provider = remote->provider();
        auto group = std::ranges::find(groups, provider, &SyncGroup::provider);
        if (group == groups.end())
            group = groups.insert(groups.end(), SyncGroup{provider, {}});
        group->entries.append(SyncEntry{project, *slug});
    }
    return groups;
}

void markSyncFailed(Project* project)
{
    if (RemoteSource* remote = project->remote())
        remote->setLastSyncFailed(true);
}

void takeRead(SyncRun& run, const SyncGroup& group, const ForgeRead& read)
{
    if (read.rateLimit) {
        qCDebug(lcSync, "%s read cost %lld, %lld left", qPrintable(forgeDisplayName(group.provider)),
                static_cast<long long>(read.rateLimit->cost), static_cast<long long>(read.rateLimit->remaining));
        if (!run.outcome.rateLimit)
            run.outcome.rateLimit = read.rateLimit;
    }
    for (const SyncEntry& entry : group.entries) {
        const auto facts = read.facts.constFind(entry.slug);
        if (facts == read.facts.constEnd()) {
            markSyncFailed(entry.project);
            run.outcome.repositoriesMissing.append(entry.slug.text());
            continue;
        }
        ++run.outcome.repositoriesRead;
        if (auto move = run.service.applyFacts(*facts, *entry.project, *run.context, run.now))
            run.outcome.tipsMoved.append(std::move(*move));
    }
}

void takeFailure(SyncRun& run, const SyncGroup& group, const ClientError& error)
{
    for (const SyncEntry& entry : group.entries)
        markSyncFailed(entry.project);
    if (error.kind == ClientError::Kind::unauthorized && !run.outcome.refused.contains(group.provider))
        run.outcome.refused.append(group.provider);
    if (!run.error)
        run.error = error;
}

void finishSync(const std::shared_ptr<SyncRun>& run)
{
    // A failed save is on the store-health record; the reads still count.
    (void)saveBench(*run->context, QDateTime::currentDateTimeUtc());
    if (!run->receiver)
        return;
    if (run->outcome.repositoriesRead == 0 && run->outcome.repositoriesMissing.isEmpty() && run->error)
        run->done(std::unexpected(*run->error));
    else
        run->done(run->outcome);
}

// Provider groups are read one after the other, never side by side.
void readNextGroup(const std::shared_ptr<SyncRun>& run,
                   const std::function<std::shared_ptr<const Forge>(Provider)>& forgeOf)
{
    if (run->next == run->groups.size()) {
        finishSync(run);
        return;
    }
    const SyncGroup& group = run->groups[run->next];
    QList<RepoSlug> slugs;
    for (const SyncEntry& entry : group.entries)
        slugs.append(entry.slug);
    run->forge = forgeOf(group.provider);
    run->forge->read(slugs, run->context, [run, forgeOf](Forge::Result<ForgeRead> read) {
        const SyncGroup& group = run->groups[run->next];
        if (read)
            takeRead(*run, group, *read);
        else
            takeFailure(*run, group, read.error());
        ++run->next;
        readNextGroup(run, forgeOf);
    });
}

} // namespace

std::expected<SyncService::Repository, ClientError> SyncService::repository(const Project& project)
{
    RemoteSource* remote = project.remote();
    const std::optional<RepoSlug> slug = remote ? RepoSlug::parse(remote->fullName()) : std::nullopt;
    if (!slug)
        return std::unexpected(ClientError::http(0, QStringLiteral("No repo attached to this project")));
    return Repository{remote, *slug};
}

void SyncService::makeTaskBranch(const QString& name, const Project& project, const QObject* receiver,
                                 Forge::Done<void> done) const
{
    const auto found = repository(project);
    if (!found)
        return done(std::unexpected(found.error()));
    const Provider provider = found->remote->provider();
    const RepoSlug slug = found->slug;
    const QString repositoryID = found->remote->nodeID();
    // The forge lives until its last answer, which holds it.
    std::shared_ptr<const Forge> forge = m_forge(provider);
    forge->branches(slug, receiver,
                    [forge, provider, slug, repositoryID, name, receiver,
                     done = std::move(done)](Forge::Result<QList<BranchSummary>> branches) mutable {
                        if (!branches)
                            return done(std::unexpected(branches.error()));
                        const auto refusal = [provider](const QString& sentence) {
                            return std::unexpected(ClientError::http(0, sentence).from(provider));
                        };
                        if (branches->isEmpty())
                            return done(refusal(QStringLiteral("This repo has no branches yet.")));
                        if (std::ranges::find(*branches, name, &BranchSummary::name) != branches->end())
                            return done(refusal(QStringLiteral("A branch called %1 already exists.").arg(name)));
                        const auto marked = std::ranges::find_if(*branches, &BranchSummary::isDefault);
                        const BranchSummary& base = marked != branches->end() ? *marked : branches->front();
                        forge->createBranch(
                            slug, repositoryID, name, base.headOid, base.name, receiver,
                            [forge, done = std::move(done)](Forge::Result<void> created) { done(std::move(created)); });
                    });
}

SyncService::SyncService(ForgeFactory forge, Reach reach) : m_forge(std::move(forge)), m_reach(reach) {}

void SyncService::sync(const QList<Project*>& projects, ModelContext& context, const QDateTime& now,
                       const QObject* receiver, Done done) const
{
    QList<SyncGroup> groups = groupsOf(projects);
    if (groups.isEmpty()) {
        done(Outcome{});
        return;
    }
    auto run = std::make_shared<SyncRun>(SyncRun{*this, std::move(groups), &context, now, receiver, std::move(done),
                                                 nullptr, Outcome{}, std::nullopt, 0});
    readNextGroup(run, m_forge);
}

std::optional<SyncService::TipMove> SyncService::applyFacts(const RepositoryFacts& facts, Project& project,
                                                            ModelContext& context, const QDateTime& now) const
{
    RemoteSource* remote = project.remote();
    if (!remote)
        return std::nullopt;
    const ListExtent listing =
        !facts.pullRequests.totalCount || facts.pullRequests.nodes.size() >= *facts.pullRequests.totalCount
            ? ListExtent::complete
            : ListExtent::partial;
    if (m_reach == Reach::pullRequestsOnly) {
        if (remote->nodeID().isEmpty())
            remote->setNodeID(facts.id);
        refreshPullRequests(facts.pullRequests.nodes, listing, project, context);
        return std::nullopt;
    }

    const QString oldHead = remote->cachedDefaultBranchOid();
    remote->setNodeID(facts.id);
    remote->setLastSyncedAt(now);
    remote->setLastSyncFailed(false);
    remote->setCachedPushedAt(facts.pushedAt);
    if (facts.issues)
        remote->setCachedOpenIssueCount(int(facts.issues->totalCount));
    const RepositoryFacts::Target* target = nullptr;
    if (facts.defaultBranchRef) {
        remote->setCachedDefaultBranch(facts.defaultBranchRef->name);
        if (facts.defaultBranchRef->target && facts.defaultBranchRef->target->oid) {
            target = &*facts.defaultBranchRef->target;
            remote->setCachedDefaultBranchOid(*target->oid);
            remote->setCachedDefaultBranchChecksRaw(
                target->checkRollupState ? std::optional<QString>(rawText(ciStateOfStatus(target->checkRollupState)))
                                         : std::nullopt);
        }
    }
    refreshPullRequests(facts.pullRequests.nodes, listing, project, context);
    if (facts.issues)
        importIssues(facts.issues->totalCount, facts.issues->nodes, project);

    // The first read of a repository has no earlier head to have moved from.
    if (!target || oldHead.isEmpty() || *target->oid == oldHead)
        return std::nullopt;
    const std::optional<RepoSlug> slug = RepoSlug::parse(remote->fullName());
    if (!slug)
        return std::nullopt;
    std::optional<RepositoryFacts::Commit> head;
    if (target->history && !target->history->isEmpty()) {
        const auto same = std::ranges::find(*target->history, *target->oid, &RepositoryFacts::Commit::oid);
        head = same != target->history->end() ? *same : target->history->first();
    }
    if (head && head->committedDate.secsTo(now) > freshTipSeconds)
        return std::nullopt;
    return TipMove{project.id(),       *slug,
                   remote->provider(), facts.defaultBranchRef->name,
                   *target->oid,       head ? std::optional(head->messageHeadline) : std::nullopt};
}
