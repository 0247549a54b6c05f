#include "relay/phone_pull_request.h"

#include "relay/checkout_git_facts.h"
#include "relay/record_coding.h"
#include "relay/reply_records.h"

#include "forge/branch_summary.h"
#include "forge/sync_service.h"
#include "git/git_branches.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/background_work.h"
#include "platform/store/model_context.h"

#include <algorithm>

namespace MacLink {

namespace {

LinkError pullRequestRefusal(const QString& sentence)
{
    return LinkError(LinkError::Kind::refused, sentence);
}

// The bench project whose repository is `origin`, letter case aside.
Project* projectOf(ModelContext* context, const std::optional<QString>& origin)
{
    if (!origin || !context)
        return nullptr;
    const auto projects = context->fetch<Project>();
    if (!projects)
        return nullptr;
    for (Project* project : *projects) {
        const RemoteSource* remote = project->isDeleted() ? nullptr : project->remote();
        if (remote && !remote->isDeleted() &&
            (remote->owner() + u'/' + remote->repo()).compare(*origin, Qt::CaseInsensitive) == 0)
            return project;
    }
    return nullptr;
}

LinkError notConnected(const std::optional<QString>& origin)
{
    return pullRequestRefusal(QStringLiteral("No Tavrin project is connected to ") + origin.value_or(QStringLiteral("this repository")) +
                   QStringLiteral(", so Tavrin can't open its pull request."));
}

Project* projectWithID(ModelContext* context, const QUuid& id)
{
    const auto projects = context->fetch<Project>([&](const Project& project) { return project.id() == id; });
    return projects && !projects->isEmpty() ? projects->front() : nullptr;
}

} // namespace

PhonePullRequest::PhonePullRequest(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

QString PhonePullRequest::body()
{
    return QStringLiteral("Opened from Tavrin on the phone.");
}

void PhonePullRequest::open(const QString& checkout, const Reply& reply)
{
    runInBackground(this, [checkout] { return CheckoutGitFacts::read(checkout); },
                    [this, checkout, reply](const CheckoutGitFacts& facts) {
                        if (!facts.branch)
                            return reply(std::unexpected(pullRequestRefusal(QStringLiteral(
                                "This checkout isn't on a branch, so there's nothing to open a pull request from."))));
                        if (facts.defaultBranch == facts.branch)
                            return reply(std::unexpected(
                                pullRequestRefusal(QStringLiteral("This checkout is on ") + *facts.branch +
                                        QStringLiteral(", the default branch. A pull request comes from a branch "
                                                       "of its own."))));
                        Project* project = projectOf(m_setup.context, facts.origin);
                        if (!project)
                            return reply(std::unexpected(notConnected(facts.origin)));
                        const QUuid id = project->id();
                        m_setup.pushTokens(project->remote(), this, [this, checkout, facts, id,
                                                                     reply](const QStringList& tokens) {
                            runInBackground(
                                this,
                                [checkout, branch = *facts.branch, tokens] {
                                    return GitBranches::push(branch, checkout, tokens);
                                },
                                [this, facts, id, reply](std::optional<QString> problem) {
                                    pushed(facts, id, std::move(problem), reply);
                                },
                                PoolPriority::userInitiated);
                        });
                    },
                    PoolPriority::userInitiated);
}

void PhonePullRequest::pushed(const CheckoutGitFacts& facts, const QUuid& projectID, std::optional<QString> problem,
                              const Reply& reply)
{
    if (problem)
        return reply(std::unexpected(pullRequestRefusal(*problem)));
    // The project may have gone while git pushed.
    Project* project = projectWithID(m_setup.context, projectID);
    const RemoteSource* remote = project ? project->remote() : nullptr;
    if (!remote)
        return reply(std::unexpected(notConnected(facts.origin)));
    const QString branch = *facts.branch;
    QList<PullRequestCache*> cached = project->livePullRequests();
    std::ranges::sort(cached, {}, &PullRequestCache::createdAt);
    const auto existing =
        std::ranges::find_if(cached, [&](const PullRequestCache* pull) { return pull->headRefName() == branch; });
    if (existing != cached.end()) {
        const std::optional<QUrl> url = remote->changeURL((*existing)->number());
        return reply(encodeRecord(PullRequest{.number = (*existing)->number(),
                                              .url = url ? url->toString() : QString(),
                                              .branch = branch,
                                              .opened = false,
                                              .uncommitted = facts.uncommitted}));
    }
    const QString title = BranchSummary{.name = branch, .isDefault = false, .headOid = {}, .subject = facts.subject,
                                        .committedAt = std::nullopt}
                              .suggestedTitle();
    const QString base = !remote->cachedDefaultBranch().isEmpty() ? remote->cachedDefaultBranch()
                                                                   : facts.defaultBranch.value_or(QStringLiteral("main"));
    const auto repository = SyncService::repository(*project);
    if (!repository)
        return reply(std::unexpected(pullRequestRefusal(repository.error().message())));
    const std::shared_ptr<const Forge> forge = m_setup.forge(remote->provider());
    forge->openChange(
        repository->slug, remote->nodeID(), branch, base, title, body(), this,
        [this, forge, projectID, branch, uncommitted = facts.uncommitted, reply](Forge::Result<OpenedChange> opened) {
            if (!opened)
                return reply(std::unexpected(pullRequestRefusal(opened.error().message())));
            Project* project = projectWithID(m_setup.context, projectID);
            const RemoteSource* remote = project ? project->remote() : nullptr;
            std::optional<QUrl> url = opened->url;
            if (!url && remote)
                url = remote->changeURL(opened->number);
            // The bench's cached requests pick the new one up; the answer
            // does not wait for that.
            if (project)
                SyncService(m_setup.forge).sync({project}, *m_setup.context, QDateTime::currentDateTimeUtc(), this,
                                                [](const std::expected<SyncService::Outcome, ClientError>&) {});
            reply(encodeRecord(PullRequest{.number = opened->number,
                                           .url = url ? url->toString() : QString(),
                                           .branch = branch,
                                           .opened = true,
                                           .uncommitted = uncommitted}));
        });
}

} // namespace MacLink
