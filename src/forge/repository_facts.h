#pragma once

#include "forge/issue.h"
#include "forge/pull_request.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class WireReader;

// One repository's facts as a batch read gives them: its default branch with
// the latest commits and their checks, its open pull requests and its open
// issues.
struct RepositoryFacts {
    struct Commit {
        QString oid;
        QString messageHeadline;
        QDateTime committedDate;
        friend bool operator==(const Commit&, const Commit&) = default;
    };
    // The default branch's tip; every part may be missing, as for a tip that
    // is no commit.
    struct Target {
        std::optional<QList<Commit>> history;
        std::optional<QString> oid;
        // GitHub's rollup state of the tip's checks, such as "SUCCESS".
        std::optional<QString> checkRollupState;
        friend bool operator==(const Target&, const Target&) = default;
    };
    struct BranchRef {
        QString name;
        std::optional<Target> target;
        friend bool operator==(const BranchRef&, const BranchRef&) = default;
    };
    struct IssueConnection {
        qint64 totalCount = 0;
        QList<Issue> nodes;
        friend bool operator==(const IssueConnection&, const IssueConnection&) = default;
    };
    struct PullRequestConnection {
        QList<PullRequest> nodes;
        std::optional<qint64> totalCount;
        friend bool operator==(const PullRequestConnection&, const PullRequestConnection&) = default;
    };

    QString id;
    QString nameWithOwner;
    std::optional<QDateTime> pushedAt;
    std::optional<BranchRef> defaultBranchRef;
    std::optional<IssueConnection> issues;
    PullRequestConnection pullRequests;

    static RepositoryFacts read(WireReader& reader, const QJsonObject& object);
    // The content of an "issues" field.
    static IssueConnection readIssues(WireReader& reader, const QJsonObject& object);

    friend bool operator==(const RepositoryFacts&, const RepositoryFacts&) = default;
};
