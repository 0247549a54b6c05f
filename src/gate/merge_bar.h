#pragma once

#include "gate/gate_side_section.h"
#include "gate/merge_bar_state.h"
#include "platform/calendar.h"

class AccentButton;
class ClosedMergePlate;
class OutlineButton;
class StyledLabel;

// The foot of the gate's side column: where the change stands, and the one
// thing to do next (mark the draft ready, push the local commits that
// resolve a conflict, merge), or the closed plate while the merge is shut.
class MergeBar : public GateSideSection {
    Q_OBJECT
public:
    MergeBar(GateViewState& state, GateSideActions& actions, QWidget* parent = nullptr);

    const MergeBarState& shown() const { return m_shown; }
    StyledLabel* status() const { return m_status; }
    OutlineButton* markReadyButton() const { return m_markReady; }
    AccentButton* pushButton() const { return m_push; }
    AccentButton* mergeButton() const { return m_merge; }
    QWidget* closedPlate() const;

protected:
    void refresh() override;

private:
    Calendar m_calendar = Calendar::current();
    MergeBarState m_shown;
    StyledLabel* m_status;
    OutlineButton* m_markReady;
    AccentButton* m_push;
    AccentButton* m_merge;
    ClosedMergePlate* m_closed;
};
