#pragma once

#include "gate/gate_side_section.h"

#include <QStringList>

class ChecklistRow;
class GateTextField;
class QuietButton;
class QVBoxLayout;
class StyledLabel;

// CHECKLIST: the repository's own checks with this change's ticks, and the
// field that adds one.
class ChecklistSection : public GateSideSection {
    Q_OBJECT
public:
    ChecklistSection(GateViewState& state, GateSideActions& actions, QWidget* parent = nullptr);

    QList<ChecklistRow*> rows() const;
    GateTextField* field() const { return m_field; }
    QuietButton* addButton() const { return m_add; }
    StyledLabel* hint() const { return m_hint; }

protected:
    void refresh() override;

private:
    // What the rows show: each item and whether it is ticked.
    QStringList m_items;
    QStringList m_ticked;
    QVBoxLayout* m_rows;
    GateTextField* m_field;
    QuietButton* m_add;
    StyledLabel* m_hint;
};
