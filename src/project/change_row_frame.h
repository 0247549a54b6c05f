#pragma once

#include "ui/kit_button.h"

#include <QColor>

class QHBoxLayout;

// The frame both rows of the changes page share: a button as wide as the
// list, its content in a row inset 14 on every side, on a rounded ground that
// lightens under the pointer. A click is the row's to give meaning to.
class ChangeRowFrame : public KitButton {
    Q_OBJECT
public:
    // The amber of what waits to be read, the same in both themes.
    static inline const QColor amber{232, 160, 32};

    explicit ChangeRowFrame(QWidget* parent = nullptr);

protected:
    QHBoxLayout* row() const { return m_row; }
    // A 3-wide bar in the accent colour at the leading edge.
    void setLeadingBar(bool shown);
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    bool m_bar = false;
};
