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
    // Most of the screen's state (the selection, the typed texts) plays no
    // part here: only a change of the files, the title or the repository
    // reads the caches again.
    void stateChanged() override;

private:
    QWidget* bumpRow(const DependencyBriefFacts::Row& row);
    QWidget* noteLines(const DependencyBriefFacts::Note& note, QWidget* parent);

    struct Inputs {
        QList<GateFile> files;
        QString title;
        QString repoKey;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    Inputs currentInputs() const;

    Inputs m_inputs;
    DependencyBriefFacts m_facts;
    bool m_shownOnce = false;
    QVBoxLayout* m_column;
};
