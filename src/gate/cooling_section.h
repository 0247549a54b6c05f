#pragma once

#include "gate/gate_side_section.h"

class StyledLabel;

// COOLING OFF: how the cooling-off period of a fresh change stands, in red
// while it still keeps the merge closed.
class CoolingSection : public GateSideSection {
    Q_OBJECT
public:
    CoolingSection(GateViewState& state, GateSideActions& actions, QWidget* parent = nullptr);

    StyledLabel* line() const { return m_line; }

protected:
    void refresh() override;

private:
    StyledLabel* m_line;
};
