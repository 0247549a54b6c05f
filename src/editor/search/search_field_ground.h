#pragma once

#include "ui/kit_widget.h"

#include <QMargins>

class QHBoxLayout;

// A rounded ground on `sunk` behind a row of fields, with a border in `rule`,
// or in `accent` while `focus` has the keyboard; none where it is left out.
class SearchFieldGround : public KitWidget {
public:
    enum class Border { none, drawn };

    SearchFieldGround(QMargins margins, Border border, QWidget* focus = nullptr);

    QHBoxLayout& row() { return *m_row; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Border m_border;
    QWidget* m_focus;
    QHBoxLayout* m_row;
};
