#pragma once

#include "model/ci_state.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The overall state of several: failed before running before waiting before
// passed, otherwise skipped; none for none.
std::optional<CIState> ciRollup(const QList<CIState>& states);

// GitHub's words for a check run's status and conclusion, a commit status's
// state, and a deployment's latest status or own state, as states. Words are
// compared exactly.
CIState ciStateOfCheckRun(const std::optional<QString>& status, const std::optional<QString>& conclusion);
CIState ciStateOfStatus(const std::optional<QString>& state);
CIState ciStateOfDeployment(const std::optional<QString>& latestStatus, const std::optional<QString>& state);

// One commit's checks and deployments as the forge last reported them. A list
// the forge did not report is absent, which is not the same as empty.
struct CommitPipeline {
    struct Check {
        QString name;
        CIState state = CIState::waiting;
        std::optional<QUrl> url;
        friend bool operator==(const Check&, const Check&) = default;
    };
    struct Deployment {
        QString environment;
        CIState state = CIState::waiting;
        // The deployed site, and the deployment's log page.
        std::optional<QUrl> url;
        std::optional<QUrl> logURL;
        friend bool operator==(const Deployment&, const Deployment&) = default;
    };

    QString oid;
    std::optional<QList<Check>> checks;
    std::optional<QList<Deployment>> deployments;

    std::optional<CIState> checksState() const;
    std::optional<CIState> deploymentsState() const;
    bool anyFailed() const;
    // Either list holds something; an absent list counts as empty.
    bool hasAnything() const;
    // Every check and deployment passed, failed or was skipped; an absent or
    // empty list counts as settled.
    bool isSettled() const;

    friend bool operator==(const CommitPipeline&, const CommitPipeline&) = default;
};
