#pragma once

#include "model/ci_state.h"
#include "model/mergeable_state.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class WireReader;

// An open pull or merge request as a batch read gives it.
struct PullRequest {
    struct Commit {
        QString oid;
        QString messageHeadline;
        std::optional<QDateTime> committedDate;
        friend bool operator==(const Commit&, const Commit&) = default;
    };
    struct CommitConnection {
        qint64 totalCount = 0;
        QList<Commit> nodes;
        friend bool operator==(const CommitConnection&, const CommitConnection&) = default;
    };
    // The last commit's check rollup state, per node of the "latestCommit"
    // alias; none where the commit has no rollup.
    struct LatestCommit {
        QList<std::optional<QString>> rollupStates;
        friend bool operator==(const LatestCommit&, const LatestCommit&) = default;
    };

    QString id;
    qint64 number = 0;
    QString title;
    bool isDraft = false;
    MergeableState mergeable = MergeableState::unknown;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString headRefOid;
    QString headRefName;
    QString baseRefName;
    CommitConnection commits;
    // "files" { "totalCount" }.
    qint64 fileCount = 0;
    std::optional<LatestCommit> latestCommit;
    std::optional<QString> body;

    // The state of the latest commit's checks: none without a latest commit or
    // its rollup.
    std::optional<CIState> checksState() const;

    static PullRequest read(WireReader& reader, const QJsonObject& object);

    friend bool operator==(const PullRequest&, const PullRequest&) = default;
};
