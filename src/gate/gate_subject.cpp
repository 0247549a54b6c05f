/*
 * Fills a subject from one of two records, a finished change or the cached row of an open one, and
 * works out its age and the branches it could move to. The finish field tells the two kinds apart:
 * fromClosed sets it, fromCache leaves it empty, and isFinished looks at nothing else.
 */
#include "gate/gate_subject.h"

#include "forge/closed_change.h"
#include "model/age_text.h"
#include "model/pull_request_cache.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Fields not taken from the closed record get neutral values, so zero files and an empty commit
// list say nothing about the change itself. A missing finishing time becomes `now` in createdAt,
// making the age start from nothing, but stays missing in finish.
GateSubject GateSubject::fromClosed(const ClosedChange& change, Provider provider, const QDateTime& now)
{
    return {
        .number = change.number,
        .nodeID = change.nodeID,
        .title = change.title,
        .headRefOid = change.headRefOid,
        .headRefName = change.headRefName,
        .baseRefName = change.baseRefName,
        .mergeable = MergeableState::unknown,
        .checks = std::nullopt,
        .createdAt = change.finishedAt.value_or(now),
        .changedFileCount = 0,
        .commits = {},
        .provider = provider,
        .finish = Finish{change.wasMerged, change.finishedAt},
        .body = std::nullopt,
        .isDraft = false,
    };
}

GateSubject GateSubject::fromCache(const PullRequestCache& cache)
{
    return {
        .number = cache.number(),
        .nodeID = cache.nodeID(),
        .title = cache.title(),
        .headRefOid = cache.headRefOid(),
        .headRefName = cache.headRefName(),
        .baseRefName = cache.baseRefName(),
        .mergeable = cache.mergeable(),
        .checks = cache.checks(),
        .createdAt = cache.createdAt(),
        .changedFileCount = cache.changedFileCount(),
        .commits = cache.commits(),
        .provider = cache.isGitLab() ? Provider::gitlab : Provider::github,
        .finish = std::nullopt,
        .body = cache.body(),
        .isDraft = cache.isDraft(),
    };
}

QString GateSubject::ageText(const QDateTime& date) const
{
    // The leading :: reaches the free function; without it the name would find this member.
    return ::ageText(createdAt, date);
}

QStringList GateSubject::retargetCandidates(const QList<BranchSummary>& branches) const
{
    QList<BranchSummary> kept;
    for (const BranchSummary& branch : branches)
        if (branch.name != baseRefName && branch.name != headRefName)
            kept.append(branch);
    // Must be the stable form to keep the given order within both groups. With base main and head
    // fix, the branches dev, main, trunk (default), fix, old become trunk, dev, old.
    std::ranges::stable_partition(kept, &BranchSummary::isDefault);
    QStringList names;
    for (const BranchSummary& branch : kept)
        names.append(branch.name);
    return names;
}
