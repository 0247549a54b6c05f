#pragma once

#include "ui/kit_button.h"

// One of the header's two buttons that step through the changes since the
// file was saved: a chevron on a rounded 28 × 26 card.
class ChangeStepButton : public KitButton {
    Q_OBJECT

public:
    // -1 steps to the previous change, +1 to the next.
    ChangeStepButton(int step, QWidget* parent = nullptr);

    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_step;
};
