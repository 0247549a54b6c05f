#pragma once

#include "ui/kit_button.h"

// The small button beside a command block that hands the upgrade to a coding
// agent; what that does is the placing screen's business, through `clicked`.
class AgentButton : public KitButton {
    Q_OBJECT
public:
    explicit AgentButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {30, 26}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
