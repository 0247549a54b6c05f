#pragma once

#include "code/workspace/agent_handoff.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

// Pushing the branch an agent works on, which the agent is told not to do
// itself, and the text of the draft pull request that shows the work.
namespace AgentHandoff {

// How one publish ended.
struct Published {
    enum class Kind {
        // The worktree is not on the hand-off's branch (`branch`: the one it
        // is on, none when git cannot tell); nothing was pushed.
        offBranch,
        // `message` says why; nothing was pushed.
        failed,
        // No commit beyond the base yet.
        nothingYet,
        // Origin already has the branch at the worktree's head.
        upToDate,
        pushed,
    };
    Kind kind = Kind::failed;
    std::optional<QString> branch;
    QString message;

    // The case's name, with its value in parentheses when it has one.
    QString text() const;
    friend bool operator==(const Published&, const Published&) = default;
};

// Whether the work in a handed-off worktree can be handed in.
struct WorkCheck {
    enum class Kind {
        // The worktree is on another branch (`branch`, none when git cannot tell).
        offBranch,
        // `changed` files have changes not committed.
        uncommitted,
        // `message` says why git could not tell.
        failed,
        ready,
        // No commit beyond the base.
        noCommits,
    };
    Kind kind = Kind::failed;
    std::optional<QString> branch;
    int changed = 0;
    QString message;

    friend bool operator==(const WorkCheck&, const WorkCheck&) = default;
};

// Checks the worktree: on the hand-off's branch, nothing uncommitted, and
// commits beyond the base. Blocks while git runs, up to four runs of 10
// seconds each.
WorkCheck checkWork(const Handoff& handoff, const QString& worktree);

// Pushes the hand-off's branch from `worktree` to origin when it has commits
// beyond the base that origin lacks, sending at most `tokens` (those of the
// login that reaches the repository). Every git step that fails becomes an
// outcome. Blocks while git runs, up to the push's two minutes: call it off
// the interface thread.
Published publish(const Handoff& handoff, const QString& worktree, const QStringList& tokens,
                  std::stop_token stop = {});

// Branches a pull request is being opened for right now, by the bench's
// draft after a turn or by a hand-in: the other waits for it to finish before
// it looks for one, so the two never open two. Interface thread only.
QSet<QString>& openingBranches();

// The pull request's text: the agent's summary when it wrote one (else the
// note that it is a draft), who did the work on what, and the issue it closes.
QString pullRequestBody(const Handoff& handoff, const QString& agentName, const std::optional<QString>& summary);

} // namespace AgentHandoff
