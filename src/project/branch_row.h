#pragma once

#include "forge/branch_summary.h"
#include "ui/kit_button.h"

// One branch of the FROM or INTO list: its name (accent when it is the
// choice) over its last commit's headline, or its short head id.
class BranchRow : public KitButton {
    Q_OBJECT
public:
    // Whether the branch is the list's choice.
    enum class Choice { other, chosen };

    BranchRow(BranchSummary branch, Choice choice, QWidget* parent = nullptr);

    const BranchSummary& branch() const { return m_branch; }
    bool isSelected() const { return m_isSelected; }
    QString secondLine() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BranchSummary m_branch;
    bool m_isSelected;
};
