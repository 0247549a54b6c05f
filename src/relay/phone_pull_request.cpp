/*
 * Answers one phone request for a pull request in a chain of asynchronous steps, each started by
 * the one before it. Checkout facts and the push run in the background, while the bench's model is
 * read between them. The chain ends in a single reply: a refusal, the request already cached for
 * the branch, or a newly opened one. No model pointer is carried from step to step; the project's
 * id is kept and looked up again after each wait.
 */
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
#include "platform/step_recipe.h"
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
    // A checkout without an origin matches no project, and neither does a null context or a failed
    // fetch; the caller turns all of these into the same refusal.
    if (!origin || !context)
        return nullptr;
    const auto projects = context->fetch<Project>();
    if (!projects)
        return nullptr;
    for (Project* project : *projects) {
        // The deleted check comes before remote() is called, so a deleted project is never asked
        // for its remote. A remote with owner "Acme" and repo "Site" matches the origin
        // "acme/site".
        const RemoteSource* remote = project->isDeleted() ? nullptr : project->remote();
        if (remote && !remote->isDeleted() &&
            (remote->owner() + u'/' + remote->repo()).compare(*origin, Qt::CaseInsensitive) == 0)
            return project;
    }
    return nullptr;
}

// Without an origin the sentence still reads well: "No Tavrin project is connected to this
// repository, so Tavrin can't open its pull request."
LinkError notConnected(const std::optional<QString>& origin)
{
    return pullRequestRefusal(QStringLiteral("No Tavrin project is connected to ") + origin.value_or(QStringLiteral("this repository")) +
                   QStringLiteral(", so Tavrin can't open its pull request."));
}

// Finds the project afresh after a wait. Null covers both a failed fetch and a project that no
// longer exists.
Project* projectWithID(ModelContext* context, const QUuid& id)
{
    const auto projects = context->fetch<Project>([&](const Project& project) { return project.id() == id; });
    return projects && !projects->isEmpty() ? projects->front() : nullptr;
}

// One ask from the phone as a recipe of named steps: read the checkout's
// facts off the interface thread, look up the push's tokens, push off the
// interface thread, then name the project's request for the branch or open
// one. Every refusal is the reply; the owner's going ends it unanswered.
class PullRequestOpening : public StepRecipe<PullRequestOpening> {
public:
    void readFacts()
    {
        // The worker gets its own copy of the path and touches no member of the recipe.
        runInBackground(&m_owner, [checkout = m_checkout] { return CheckoutGitFacts::read(checkout); },
                        next(&PullRequestOpening::factsRead), PoolPriority::userInitiated);
    }

private:
    friend StepRecipe;

    // Owner and setup are held by reference, so both must outlive the steps; the setup passed in
    // is the owner's own member. The checkout and the reply are the recipe's own.
    PullRequestOpening(PhonePullRequest& owner, const PhonePullRequest::Setup& setup, QString checkout,
                       PhonePullRequest::Reply reply)
        : StepRecipe(&owner), m_owner(owner), m_setup(setup), m_checkout(std::move(checkout)), m_reply(std::move(reply))
    {}

    void factsRead(const CheckoutGitFacts& facts)
    {
        if (!facts.branch)
            return refuse(QStringLiteral(
                "This checkout isn't on a branch, so there's nothing to open a pull request from."));
        // The branch is known to be set here, so an unknown default branch compares unequal and
        // the request goes on. With both "main" it is refused before anything is pushed.
        if (facts.defaultBranch == facts.branch)
            return refuse(QStringLiteral("This checkout is on ") + *facts.branch +
                          QStringLiteral(", the default branch. A pull request comes from a branch of its own."));
        Project* project = projectOf(m_setup.context, facts.origin);
        if (!project)
            return m_reply(std::unexpected(notConnected(facts.origin)));
        // Stored before the tokens are asked for, because the later steps read the branch, origin
        // and project id from these members.
        m_facts = facts;
        m_projectID = project->id();
        m_setup.pushTokens(project->remote(), context(), next(&PullRequestOpening::push));
    }
    void push(const QStringList& tokens)
    {
        // The branch can be dereferenced because factsRead refuses a checkout without one. Branch,
        // path and tokens are copied for the worker thread.
        runInBackground(
            &m_owner,
            [checkout = m_checkout, branch = *m_facts.branch, tokens] {
                return GitBranches::push(branch, checkout, tokens);
            },
            next(&PullRequestOpening::pushed), PoolPriority::userInitiated);
    }
    // After the push: the project's request for the branch, or a new one.
    void pushed(const std::optional<QString>& problem)
    {
        // The optional holds the failure: a value is the sentence to refuse with, and an empty one
        // means the push went through.
        if (problem)
            return refuse(*problem);
        // The project may have gone while git pushed.
        Project* project = projectWithID(m_setup.context, m_projectID);
        const RemoteSource* remote = project ? project->remote() : nullptr;
        // One test covers a project that is gone and one that has lost its remote.
        if (!remote)
            return m_reply(std::unexpected(notConnected(m_facts.origin)));
        const QString branch = *m_facts.branch;
        QList<PullRequestCache*> cached = project->livePullRequests();
        // Sorted oldest first, so when several live requests share the head branch the search
        // below names the earliest created, whatever order the cache returned them in.
        std::ranges::sort(cached, {}, &PullRequestCache::createdAt);
        const auto existing =
            std::ranges::find_if(cached, [&](const PullRequestCache* pull) { return pull->headRefName() == branch; });
        if (existing != cached.end()) {
            // A missing URL doesn't fail the reply; the phone then gets the number with an empty
            // URL string.
            const std::optional<QUrl> url = remote->changeURL((*existing)->number());
            return m_reply(encodeRecord(PullRequest{.number = (*existing)->number(),
                                                    .url = url ? url->toString() : QString(),
                                                    .branch = branch,
                                                    .opened = false,
                                                    .uncommitted = m_facts.uncommitted}));
        }
        const QString title = BranchSummary{.name = branch, .isDefault = false, .headOid = {}, .subject = m_facts.subject,
                                            .committedAt = std::nullopt}
                                  .suggestedTitle();
        // The remote's cached default branch wins, then the checkout's own, then "main". With
        // nothing cached and a checkout default of "develop", the base is "develop".
        const QString base = !remote->cachedDefaultBranch().isEmpty()
                                 ? remote->cachedDefaultBranch()
                                 : m_facts.defaultBranch.value_or(QStringLiteral("main"));
        // Resolved only when a new request is needed, so a failure here can't block naming an
        // existing one. The push has already happened by then.
        const auto repository = SyncService::repository(*project);
        if (!repository)
            return refuse(repository.error().message());
        // Kept alive until its answer arrives.
        m_forge = m_setup.forge(remote->provider());
        m_forge->openChange(repository->slug, remote->nodeID(), branch, base, title, PhonePullRequest::body(),
                            context(), next(&PullRequestOpening::opened));
    }
    void opened(const Forge::Result<OpenedChange>& opened)
    {
        if (!opened)
            return refuse(opened.error().message());
        // The request exists by now, so a project that went missing in the meantime is no reason
        // to refuse. It only costs the fallback URL and the sync; the phone still hears that the
        // request was opened.
        Project* project = projectWithID(m_setup.context, m_projectID);
        const RemoteSource* remote = project ? project->remote() : nullptr;
        // The forge's own URL comes first, and one built from the number is used only when the
        // forge gave none.
        std::optional<QUrl> url = opened->url;
        if (!url && remote)
            url = remote->changeURL(opened->number);
        // The bench's cached requests pick the new one up; the answer does
        // not wait for that.
        if (project)
            SyncService(m_setup.forge).sync({project}, *m_setup.context, QDateTime::currentDateTimeUtc(), &m_owner,
                                            [](const std::expected<SyncService::Outcome, ClientError>&) {});
        m_reply(encodeRecord(PullRequest{.number = opened->number,
                                         .url = url ? url->toString() : QString(),
                                         .branch = *m_facts.branch,
                                         .opened = true,
                                         .uncommitted = m_facts.uncommitted}));
    }
    void refuse(const QString& sentence) { m_reply(std::unexpected(pullRequestRefusal(sentence))); }

    PhonePullRequest& m_owner;
    // Refers to the owner's member, not a copy.
    const PhonePullRequest::Setup& m_setup;
    QString m_checkout;
    PhonePullRequest::Reply m_reply;
    CheckoutGitFacts m_facts;
    // Set in factsRead and used by pushed and opened to find the project again.
    QUuid m_projectID;
    std::shared_ptr<const Forge> m_forge;
};

} // namespace

PhonePullRequest::PhonePullRequest(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

QString PhonePullRequest::body()
{
    return QStringLiteral("Opened from Tavrin on the phone.");
}

void PhonePullRequest::open(const QString& checkout, const Reply& reply)
{
    (void)PullRequestOpening::begin(&PullRequestOpening::readFacts, *this, m_setup, checkout, reply);
}

} // namespace MacLink

#include "moc_phone_pull_request.cpp"
