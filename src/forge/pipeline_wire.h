#pragma once

#include "forge/commit_pipeline.h"
#include "forge/graphql_error.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class WireReader;

// The reply to the pipeline query, which reads one commit twice: its checks
// under "checks" and its deployments under "deploys". A half is absent when
// its repository, commit or list is.
struct PipelineWire {
    struct Context {
        // "CheckRun" for a check run; a commit status otherwise.
        QString typename_;
        std::optional<QString> name;
        std::optional<QString> status;
        std::optional<QString> conclusion;
        std::optional<QString> detailsUrl;
        // The workflow's name, when the run's suite, workflow run and
        // workflow are all there.
        std::optional<QString> workflowName;
        std::optional<QString> context;
        std::optional<QString> state;
        std::optional<QString> targetUrl;
    };
    struct Deployment {
        std::optional<QString> environment;
        std::optional<QString> state;
        std::optional<QDateTime> createdAt;
        bool hasLatestStatus = false;
        QString latestState;
        std::optional<QString> environmentUrl;
        std::optional<QString> logUrl;
    };

    // Null entries stay, as absent.
    std::optional<QList<std::optional<Context>>> contexts;
    std::optional<QList<std::optional<Deployment>>> deployments;

    static PipelineWire read(WireReader& reader, const QJsonObject& data);

    // The top-level keys GitHub refused to let be read ("FORBIDDEN" errors
    // whose path begins with a key).
    static QSet<QString> forbiddenKeys(const QList<GraphQLError>& errors);
    // The pipeline of commit `oid`: a refused half is none, an answered one a
    // list (empty when nothing is there). Checks keep GitHub's order;
    // deployments keep the first, newest, of each environment.
    CommitPipeline commitPipeline(const QString& oid, const QSet<QString>& refused) const;
};
