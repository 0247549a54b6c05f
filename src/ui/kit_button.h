#pragma once

#include "ui/kit_widget.h"

// A kit widget that acts as a plain button: no bezel, no focus ring, no
// shortcut; a press and release inside it is one click.
class KitButton : public KitWidget {
    Q_OBJECT
public:
    explicit KitButton(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
