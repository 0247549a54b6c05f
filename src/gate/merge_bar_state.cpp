/*
 * Works out the merge bar's content as a plain value, from the rules and a few flags, without
 * touching a widget. One step picks the action, and the next adds the title and the busy flag that
 * belong to it. Status and tone are settled apart from the action, so a problem can stand above a
 * merge that is still on offer.
 */
#include "gate/merge_bar_state.h"

#include "model/provider.h"

using namespace Qt::StringLiterals;

namespace {

MergeBarState::Action chosenAction(const MergeBarState::Input& input)
{
    const GateSubject& subject = input.rules.subject;
    if (subject.isFinished())
        return MergeBarState::Action::none;
    // A draft that cannot be marked ready from here falls through to the tests below.
    if (subject.isDraft && input.hasMarkReady)
        return MergeBarState::Action::markReady;
    // With 2 unpushed commits on a conflicting change this offers a push titled with the arrow and
    // 2; with 0 the rules decide instead.
    if (input.rules.unpushed >= 1 && subject.mergeable == MergeableState::conflicting && input.hasPush)
        return MergeBarState::Action::push;
    return input.rules.canMerge() ? MergeBarState::Action::merge : MergeBarState::Action::closed;
}

} // namespace

MergeBarState MergeBarState::of(const Input& input, const Calendar& calendar)
{
    MergeBarState state;
    const bool canMerge = input.rules.canMerge();
    state.status = input.problem ? *input.problem : input.rules.statusLine(calendar);
    state.tone = input.problem ? Tone::problem : canMerge ? Tone::open : Tone::waiting;
    state.action = chosenAction(input);
    const GateSubject& subject = input.rules.subject;
    switch (state.action) {
    case Action::markReady:
        // Input has no flag of its own for marking ready, so isMerging serves here as well.
        state.busy = input.isMerging;
        state.title = state.busy ? u"Marking it ready\u2026"_s : u"Mark ready for review"_s;
        break;
    case Action::push:
        state.busy = input.isPushing;
        state.title = state.busy ? u"Pushing\u2026"_s : u"Push  \u2191"_s + QString::number(input.rules.unpushed);
        break;
    case Action::merge:
        state.busy = input.isMerging;
        state.title = state.busy ? u"Merging\u2026"_s
                                 : u"Merge "_s + changeNumberText(subject.provider, subject.number) + u"  Ctrl\u23CE"_s;
        break;
    case Action::none:
    // Title and busy keep their defaults, empty and false.
    case Action::closed:
        break;
    }
    return state;
}
