/*
 * Carries out each single-repository operation by asking `reaching` for a forge and repeating the
 * call on it. `reaching` may call back after the method has returned, so the lambdas copy their
 * arguments. The chosen forge receives the caller's `done` and answers it directly; results and
 * errors are not looked at on the way.
 */
#include "forge/forge_routing.h"

void ForgeRouting::loginReaching(const RepoSlug& slug, const QObject* context, Done<std::optional<QString>> done) const
{
    // Asks for `login`, not `loginReaching`: the forge handed over is already the one for this
    // repository, so its own login is the answer.
    reaching(slug, context, [=](const Forge& forge) { forge.login(context, done); });
}

void ForgeRouting::changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                                Done<QList<ChangedFile>> done) const
{
    // The copy of `slug` matters, as the caller's reference may be gone when the lambda runs.
    // `context` is copied as a bare pointer and relies on `reaching` not calling back after its
    // end.
    reaching(slug, context, [=](const Forge& forge) { forge.changedFiles(slug, number, context, done); });
}

void ForgeRouting::branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.branches(slug, context, done); });
}

void ForgeRouting::closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                                 Done<QList<ClosedChange>> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.closedChanges(slug, limit, context, done); });
}

void ForgeRouting::createBranch(const RepoSlug& slug, const QString& repositoryID, const QString& name,
                                const QString& oid, const QString& base, const QObject* context, Done<void> done) const
{
    // `repositoryID` and `base` both go along, because the routing cannot tell which of them the
    // chosen forge uses.
    reaching(slug, context,
             [=](const Forge& forge) { forge.createBranch(slug, repositoryID, name, oid, base, context, done); });
}

void ForgeRouting::openChange(const RepoSlug& slug, const QString& repositoryID, const QString& head,
                              const QString& base, const QString& title, const QString& body, const QObject* context,
                              Done<OpenedChange> done) const
{
    reaching(slug, context,
             [=](const Forge& forge) { forge.openChange(slug, repositoryID, head, base, title, body, context, done); });
}

void ForgeRouting::merge(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& expectedHeadOid,
                         MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
                         Done<QString> done) const
{
    // `expectedHeadOid` stays the one the caller saw, however long the lookup takes, so a head
    // that moves meanwhile still stops the merge.
    reaching(slug, context, [=](const Forge& forge) {
        forge.merge(slug, number, nodeID, expectedHeadOid, method, message, context, done);
    });
}

void ForgeRouting::pipeline(const RepoSlug& slug, const QString& oid, const QObject* context,
                            Done<CommitPipeline> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.pipeline(slug, oid, context, done); });
}

void ForgeRouting::openDraftChange(const RepoSlug& slug, const QString& repositoryID, const QString& head,
                                   const QString& base, const QString& title, const QString& body,
                                   const QObject* context, Done<OpenedChange> done) const
{
    // Head, base, title and body are all strings, so the compiler would accept them in the wrong
    // order; keep the order of the interface.
    reaching(slug, context, [=](const Forge& forge) {
        forge.openDraftChange(slug, repositoryID, head, base, title, body, context, done);
    });
}

void ForgeRouting::markReady(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& title,
                             const QObject* context, Done<void> done) const
{
    // The title is passed on for GitLab, which edits it to end the draft state.
    reaching(slug, context, [=](const Forge& forge) { forge.markReady(slug, number, nodeID, title, context, done); });
}

void ForgeRouting::updateDescription(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& body,
                                     const QObject* context, Done<void> done) const
{
    reaching(slug, context,
             [=](const Forge& forge) { forge.updateDescription(slug, number, nodeID, body, context, done); });
}

void ForgeRouting::retarget(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& base,
                            const QObject* context, Done<void> done) const
{
    reaching(slug, context, [=](const Forge& forge) { forge.retarget(slug, number, nodeID, base, context, done); });
}
