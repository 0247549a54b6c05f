#pragma once

#include "gate/gate_side_section.h"
#include "gate/read_tally.h"

class StyledLabel;
class ReadPips;

// THE READ: how many of the change's files are read, one pip per file, and
// what became of the reads when the branch moved.
class ReadSection : public GateSideSection {
    Q_OBJECT
public:
    ReadSection(GateViewState& state, GateSideActions& actions, QWidget* parent = nullptr);

    const ReadTally& tally() const { return m_tally; }

protected:
    void refresh() override;

private:
    ReadTally m_tally;
    StyledLabel* m_count;
    StyledLabel* m_ofTotal;
    ReadPips* m_pips;
    StyledLabel* m_carryOver;
};
