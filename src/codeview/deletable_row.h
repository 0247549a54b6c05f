#pragma once

#include "code/workspace/deletion_list.h"
#include "ui/kit_button.h"

// One row of a delete dialog's list: a circle that shows the pick, the item's
// name (and a second line when it has one), both cut in the middle, and a tag
// at the trailing edge. The whole rounded card is the button.
class DeletableRow : public KitButton {
    Q_OBJECT

public:
    explicit DeletableRow(const DeletionList::Row& row, QWidget* parent = nullptr);

    const DeletionList::Row& row() const { return m_row; }
    void setRow(const DeletionList::Row& row);
    // The circle's and the border's colour now.
    QColor markColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeletionList::Row m_row;
};
