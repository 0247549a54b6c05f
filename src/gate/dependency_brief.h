#pragma once

#include "gate/dependency_brief_facts.h"
#include "gate/gate_side_section.h"

class QVBoxLayout;

// DEPENDENCIES: for each package version the change moves, what the bench's
// cached scans and release briefings say about it. It only reads, and takes
// no room when the change moves no dependency.
class DependencyBrief : public GateSideSection {
    Q_OBJECT
public:
    DependencyBrief(GateViewState& state, GateSideActions& actions, QWidget* parent = nullptr);

    const DependencyBriefFacts& facts() const { return m_facts; }

protected:
    void refresh() override;

private:
    QWidget* bumpRow(const DependencyBriefFacts::Row& row);
    QWidget* noteLines(const DependencyBriefFacts::Note& note, QWidget* parent);

    DependencyBriefFacts m_facts;
    bool m_shownOnce = false;
    QVBoxLayout* m_column;
};
