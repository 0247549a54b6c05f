#pragma once

#include "ui/kit_widget.h"

#include <QTimer>

// A small turning arc in the dimmed ink: something is on its way. It turns
// only while it is shown, so a hidden one costs no timer.
class BusySpinner : public KitWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int diameter = 12, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The arc's turn, in twelfths.
    int m_step = 0;
    QTimer m_turn;
};
