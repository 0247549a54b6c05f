/*
 * Translates the forge's words for checks, statuses and deployments into `CIState` and sums up a
 * commit's lists of them. The three word functions each handle one vocabulary, and `ciRollup`
 * reduces many states to one. The `CommitPipeline` queries build on that rollup or walk the lists
 * directly, and change nothing.
 */
#include "forge/commit_pipeline.h"

#include <algorithm>

std::optional<CIState> ciRollup(const QList<CIState>& states)
{
    if (states.isEmpty())
        return std::nullopt;
    // The order of this list is the precedence: passed, running and failed together give failed,
    // while skipped and passed give passed.
    for (const CIState state : {CIState::failed, CIState::running, CIState::waiting, CIState::passed})
        if (states.contains(state))
            return state;
    return CIState::skipped;
}

CIState ciStateOfCheckRun(const std::optional<QString>& status, const std::optional<QString>& conclusion)
{
    if (!status)
        return CIState::waiting;
    if (*status == u"COMPLETED") {
        // A run that is completed but has no conclusion counts as failed, so it cannot pass for a
        // success.
        if (!conclusion)
            return CIState::failed;
        if (*conclusion == u"SUCCESS")
            return CIState::passed;
        for (const char16_t* word : {u"NEUTRAL", u"SKIPPED", u"STALE", u"CANCELLED"})
            if (*conclusion == word)
                return CIState::skipped;
        // Any word not matched above, such as "TIMED_OUT", counts as a failure, and so does a word
        // that is new to this code.
        return CIState::failed;
    }
    return *status == u"IN_PROGRESS" ? CIState::running : CIState::waiting;
}

CIState ciStateOfStatus(const std::optional<QString>& state)
{
    // An empty optional equals no word, so a missing state falls through to running, as "PENDING"
    // does.
    if (state == u"SUCCESS")
        return CIState::passed;
    if (state == u"FAILURE" || state == u"ERROR")
        return CIState::failed;
    return CIState::running;
}

CIState ciStateOfDeployment(const std::optional<QString>& latestStatus, const std::optional<QString>& state)
{
    // The latest status wins whenever there is one: "IN_PROGRESS" with an own state of "ACTIVE"
    // gives running, not passed.
    const std::optional<QString>& word = latestStatus ? latestStatus : state;
    if (!word)
        return CIState::waiting;
    if (*word == u"SUCCESS" || *word == u"ACTIVE")
        return CIState::passed;
    if (*word == u"FAILURE" || *word == u"ERROR")
        return CIState::failed;
    if (*word == u"INACTIVE" || *word == u"ABANDONED" || *word == u"DESTROYED")
        return CIState::skipped;
    return *word == u"IN_PROGRESS" ? CIState::running : CIState::waiting;
}

namespace {

// The rollup of the states of a reported list; none for a list not reported.
template <class Item> std::optional<CIState> rollupOf(const std::optional<QList<Item>>& items)
{
    if (!items)
        return std::nullopt;
    QList<CIState> states;
    for (const Item& item : *items)
        states.append(item.state);
    return ciRollup(states);
}

} // namespace

std::optional<CIState> CommitPipeline::checksState() const
{
    return rollupOf(checks);
}

std::optional<CIState> CommitPipeline::deploymentsState() const
{
    return rollupOf(deployments);
}

bool CommitPipeline::anyFailed() const
{
    // A list that is absent or empty has no rollup, and an empty optional never equals failed.
    return checksState() == CIState::failed || deploymentsState() == CIState::failed;
}

bool CommitPipeline::hasAnything() const
{
    return (checks && !checks->isEmpty()) || (deployments && !deployments->isEmpty());
}

bool CommitPipeline::isSettled() const
{
    const auto settled = [](CIState state) {
        return state == CIState::passed || state == CIState::failed || state == CIState::skipped;
    };
    // `all_of` holds for an empty range, so a commit with nothing on it counts as settled. Ask
    // `hasAnything` as well where that matters.
    return std::ranges::all_of(checks.value_or(QList<Check>{}), settled, &Check::state) &&
           std::ranges::all_of(deployments.value_or(QList<Deployment>{}), settled, &Deployment::state);
}
