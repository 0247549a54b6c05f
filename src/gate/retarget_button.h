#pragma once

#include "ui/kit_button.h"

// The pen beside the gate's branch line that opens the list of branches the
// change may be merged into instead.
class RetargetButton : public KitButton {
    Q_OBJECT
public:
    explicit RetargetButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont glyphFont() const;
};
