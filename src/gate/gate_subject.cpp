#include "gate/gate_subject.h"

#include "forge/closed_change.h"
#include "model/pull_request_cache.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// "1 hour" below two, "N hours" from two on.
QString unitCount(qint64 count, QLatin1StringView unit)
{
    if (count < 2)
        return u"1 "_s + unit;
    return QString::number(count) + u' ' + unit + u's';
}

} // namespace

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
    const double hours = double(createdAt.msecsTo(date)) / 1000.0 / 3600.0;
    // std::round takes halves away from zero; an age below zero reads as the
    // shortest.
    if (hours < 1)
        return unitCount(qint64(std::round(hours * 60)), "minute"_L1);
    if (hours < 24)
        return unitCount(qint64(std::round(hours)), "hour"_L1);
    return unitCount(qint64(std::round(hours / 24)), "day"_L1);
}

QStringList GateSubject::retargetCandidates(const QList<BranchSummary>& branches) const
{
    QList<BranchSummary> kept;
    for (const BranchSummary& branch : branches)
        if (branch.name != baseRefName && branch.name != headRefName)
            kept.append(branch);
    std::ranges::stable_partition(kept, &BranchSummary::isDefault);
    QStringList names;
    for (const BranchSummary& branch : kept)
        names.append(branch.name);
    return names;
}
