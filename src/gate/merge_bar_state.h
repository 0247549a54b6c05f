#pragma once

#include "gate/gate_rules.h"

#include <QString>

#include <optional>

class Calendar;

// What the foot of the gate's side column shows: one status sentence and at
// most one action, chosen by where the change stands.
struct MergeBarState {
    enum class Action { none, markReady, push, merge, closed };
    // Which colour the status sentence takes.
    enum class Tone { problem, open, waiting };

    struct Input {
        GateRules rules;
        bool hasMarkReady = false;
        bool hasPush = false;
        bool isMerging = false;
        bool isPushing = false;
        // The last action's failure, shown in place of the rules' sentence.
        std::optional<QString> problem;
    };

    QString status;
    Tone tone = Tone::waiting;
    Action action = Action::none;
    // The button's title; empty for no action and for the closed plate.
    QString title;
    // The action runs, so its button does not take another press.
    bool busy = false;

    // A draft offers to be marked ready before anything else; a conflict that
    // local commits may resolve offers the push; then the merge when the
    // rules open it, else the closed plate. A finished change offers nothing.
    static MergeBarState of(const Input& input, const Calendar& calendar);

    friend bool operator==(const MergeBarState&, const MergeBarState&) = default;
};
