#pragma once

#include "ui/item_list_layout.h"

// A layout that wraps its children like words in a paragraph, at their ideal
// sizes; rows of chips and tags whose number and widths vary use it.
class FlowRow : public ItemListLayout {
public:
    explicit FlowRow(double spacing, QWidget* parent = nullptr);

    double flowSpacing() const { return m_spacing; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    double m_spacing;
};
