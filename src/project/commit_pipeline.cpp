/*
 * Boils lists of check and deployment states down to one state each, by a fixed order of urgency.
 */
#include "project/commit_pipeline.h"

// The first state in the order below that occurs in the list wins: passed, running, passed gives
// running, and skipped, passed gives passed.
std::optional<CIState> ciRollup(const QList<CIState>& states)
{
    if (states.isEmpty())
        return std::nullopt;
    for (const CIState state : {CIState::failed, CIState::running, CIState::waiting, CIState::passed})
        if (states.contains(state))
            return state;
    return CIState::skipped;
}

namespace {

// The rollup of the states of a reported list; none for a list not reported.
template <class Item> std::optional<CIState> rollupOf(const std::optional<QList<Item>>& items)
{
    // A list not reported and an empty one both end as no state.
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
    // An absent state compares unequal to failed, so it does not count as a failure.
    return checksState() == CIState::failed || deploymentsState() == CIState::failed;
}
