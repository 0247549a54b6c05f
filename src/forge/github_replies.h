#pragma once

#include "forge/branch_summary.h"
#include "forge/closed_change.h"
#include "forge/opened_change.h"
#include "forge/rate_limit.h"
#include "forge/repository_facts.h"
#include "forge/repository_summary.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class WireReader;

// The data of GitHub's GraphQL replies, read into the forge's records. Each
// reader takes the reply's "data" object and checks every field the reply
// must hold, used or not.
namespace GitHubReplies {

// "viewer" { "login" }.
QString viewerLogin(WireReader& reader, const QJsonObject& data);
// The login's repositories, in the reply's order.
QList<RepositorySummary> viewerRepositories(WireReader& reader, const QJsonObject& data);

// The portfolio reply: each non-null "repo" alias's facts under the alias,
// with the issues of the "issues" alias of the same number folded in.
struct PortfolioFacts {
    std::optional<RateLimit> rateLimit;
    QHash<QString, RepositoryFacts> repositories;
};
PortfolioFacts portfolioFacts(WireReader& reader, const QJsonObject& data);

// The branches, the default one marked; none when the repository is null.
QList<BranchSummary> branchList(WireReader& reader, const QJsonObject& data);
// Empty when the repository is null.
QList<ClosedChange> closedPullRequests(WireReader& reader, const QJsonObject& data);
// Checks the reply's shape only: nothing of it is used.
bool createdRef(WireReader& reader, const QJsonObject& data);
OpenedChange createdPullRequest(WireReader& reader, const QJsonObject& data);
// The merge commit's id, or the empty text when the reply names none.
QString mergeCommit(WireReader& reader, const QJsonObject& data);
// Any data at all: the reply's content is not read.
bool anything(WireReader& reader, const QJsonObject& data);

} // namespace GitHubReplies
