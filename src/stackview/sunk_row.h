#pragma once

#include "ui/kit_button.h"

class QBoxLayout;

// A row of a stack sheet's list: a button as wide as the list whose whole
// sunk, rounded area takes the click. The caller fills its layout.
class SunkRow : public KitButton {
    Q_OBJECT
public:
    // `vertical` stacks the row's items; otherwise they sit side by side.
    enum class Direction { vertical, horizontal };

    SunkRow(Direction direction, int verticalPadding, QWidget* parent = nullptr);

    QBoxLayout* items() const { return m_items; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_items;
};
