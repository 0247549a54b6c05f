/*
 * Splits a one-repository call into two steps: `reaching` finds the forge, then the same call runs
 * on it. A derived class supplies `reaching` as well as `login`, `repositories` and `read`, which
 * stay pure virtual because they are not about one repository. `Reached` takes a forge and no
 * error, so a `reaching` that never calls it while `context` lives leaves the operation
 * unanswered, against the promise of `Forge`.
 */
#pragma once

#include "forge/forge.h"

#include <functional>

// A forge that holds several logins: an operation on one repository runs,
// with the same arguments, on the forge that `reaching` hands for that
// repository, and answers as that one does.
class ForgeRouting : public Forge {
public:
    using Reached = std::function<void(const Forge& forge)>;

    // Replaces the default in `Forge`, which would give the main sign-in's login for any
    // repository.
    void loginReaching(const RepoSlug& slug, const QObject* context, Done<std::optional<QString>> done) const override;
    void changedFiles(const RepoSlug& slug, qint64 number, const QObject* context,
                      Done<QList<ChangedFile>> done) const override;
    void branches(const RepoSlug& slug, const QObject* context, Done<QList<BranchSummary>> done) const override;
    // `limit` applies within the one forge reached; results of several logins are not merged.
    void closedChanges(const RepoSlug& slug, int limit, const QObject* context,
                       Done<QList<ClosedChange>> done) const override;
    // The slug picks the forge even where that forge addresses the repository by `repositoryID`,
    // so both must name the same repository.
    void createBranch(const RepoSlug& slug, const QString& repositoryID, const QString& name, const QString& oid,
                      const QString& base, const QObject* context, Done<void> done) const override;
    void openChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                    const QString& title, const QString& body, const QObject* context,
                    Done<OpenedChange> done) const override;
    // The slug picks the forge and `nodeID` may pick the change, so a mismatched pair could merge
    // with a login that does not reach it.
    void merge(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& expectedHeadOid,
               MergeMethod method, const std::optional<MergeMessage>& message, const QObject* context,
               Done<QString> done) const override;
    void pipeline(const RepoSlug& slug, const QString& oid, const QObject* context,
                  Done<CommitPipeline> done) const override;
    void openDraftChange(const RepoSlug& slug, const QString& repositoryID, const QString& head, const QString& base,
                         const QString& title, const QString& body, const QObject* context,
                         Done<OpenedChange> done) const override;
    void markReady(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& title,
                   const QObject* context, Done<void> done) const override;
    void updateDescription(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& body,
                           const QObject* context, Done<void> done) const override;
    void retarget(const RepoSlug& slug, qint64 number, const QString& nodeID, const QString& base,
                  const QObject* context, Done<void> done) const override;

protected:
    // Hands `then` the forge that reaches the repository, to use during that
    // call, only while `context` lives.
    virtual void reaching(const RepoSlug& slug, const QObject* context, Reached then) const = 0;
};
