#pragma once

#include "ui/item_list_layout.h"

#include <optional>

// The top bar's two-slot row: the first child at the leading edge, the second
// pinned at `start` when the row has room for it, else pushed toward the
// trailing edge but kept `gap` after the first.
class PinnedRow : public ItemListLayout {
public:
    PinnedRow(std::optional<double> start, double gap, QWidget* parent = nullptr);

    void setStart(std::optional<double> start);

    QSize sizeHint() const override;
    // The second slot may shrink to nothing; the first and the gap stay.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::optional<double> m_start;
    double m_gap;
};
