#pragma once

#include "forge/branch_summary.h"
#include "model/cached_commit.h"
#include "model/ci_state.h"
#include "model/mergeable_state.h"
#include "model/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ClosedChange;
class PullRequestCache;

// The pull or merge request the gate reads, open or finished.
struct GateSubject {
    // How a finished change ended.
    struct Finish {
        // False for one closed without merging.
        bool merged = false;
        std::optional<QDateTime> at;
        friend bool operator==(const Finish&, const Finish&) = default;
    };

    qint64 number = 0;
    // The forge's identifier of the change; its reading record is kept under it.
    QString nodeID;
    QString title;
    QString headRefOid;
    QString headRefName;
    QString baseRefName;
    MergeableState mergeable = MergeableState::unknown;
    std::optional<CIState> checks;
    // When it was opened; for a finished change, when it finished.
    QDateTime createdAt;
    qint64 changedFileCount = 0;
    QList<CachedCommit> commits;
    Provider provider = Provider::github;
    std::optional<Finish> finish;
    std::optional<QString> body;
    bool isDraft = false;

    // A merged or closed change from its record; `now` stands in for a
    // missing finishing time.
    static GateSubject fromClosed(const ClosedChange& change, Provider provider, const QDateTime& now);
    // An open change from its cached row.
    static GateSubject fromCache(const PullRequestCache& cache);

    bool isFinished() const { return finish.has_value(); }
    // Its age at `date` in words: "1 minute", "45 minutes", "2 hours", "3 days".
    QString ageText(const QDateTime& date) const;
    // The branches it could be retargeted to: all but its own base and head,
    // default branches first, otherwise in the order given.
    QStringList retargetCandidates(const QList<BranchSummary>& branches) const;

    friend bool operator==(const GateSubject&, const GateSubject&) = default;
};
