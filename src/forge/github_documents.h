#pragma once

#include "forge/repo_slug.h"
#include "model/merge_method.h"

#include <QList>
#include <QString>

#include <optional>

// The GraphQL documents the GitHub client sends. They carry no variables:
// every value is spliced into the text as a string literal, so a reply has
// exactly the fields, aliases and page sizes the records read.
namespace GitHubDocuments {

// The GraphQL string literal of a text: backslash, double quote, carriage
// return, line feed and tab by their escapes and every other control
// character below U+0020 as \u00XX, between double quotes.
QString literal(const QString& text);

QString viewer();
QString viewerRepositories();
// Each repository twice: "repo" and its position (facts), "issues" and its
// position (open issues). An empty list asks for the budget alone, without
// the fragments.
QString portfolio(const QList<RepoSlug>& slugs);
QString portfolioAliases(int position, const RepoSlug& slug);
QString closedPullRequests(const RepoSlug& slug, int count);
QString branches(const RepoSlug& slug);
QString createRef(const QString& repositoryID, const QString& branch, const QString& oid);

enum class Draft { no, yes };
QString createPullRequest(const QString& repositoryID, const QString& head, const QString& base, const QString& title,
                          const QString& body, Draft draft);
QString markReadyForReview(const QString& pullRequestID);

// The one field of a pull request an update changes.
enum class PullRequestField { body, baseRefName };
QString updatePullRequest(const QString& pullRequestID, PullRequestField field, const QString& value);
QString mergePullRequest(const QString& pullRequestID, const QString& expectedHeadOid, MergeMethod method,
                         const std::optional<QString>& commitBody);
// The commit twice: once for its checks ("checks"), once for its
// deployments ("deploys"), so a half GitHub refuses leaves the other.
QString pipeline(const RepoSlug& slug, const QString& oid);

// One document of every kind, with values that need escaping, for checking
// them against GitHub's schema.
QList<QString> everyKind();

} // namespace GitHubDocuments
