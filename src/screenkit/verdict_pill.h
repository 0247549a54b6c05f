#pragma once

#include "model/upgrade_state.h"
#include "screenkit/eligibility_pill.h"

// The pill of an upgrade verdict: "ready", "blocked" or "N steps", "no path",
// "manual check", each with its fixed glyph and colour.
class VerdictPill : public EligibilityPill {
    Q_OBJECT
public:
    VerdictPill(UpgradeState state, qint64 planLength, QWidget* parent = nullptr);

    // A blocked verdict with a plan of two steps or more counts them.
    static Content content(UpgradeState state, qint64 planLength);
};
