#pragma once

#include "ui/kit_widget.h"

class QHBoxLayout;

// The frame of the strips that report above a file: a row padded 20 at the
// sides and 10 above and below on the sunk ground, with a rule along its
// bottom under the strips that hold buttons.
class StripFrame : public KitWidget {
    Q_OBJECT
public:
    enum class Rule { none, below };

    StripFrame(Rule rule, int spacing, QWidget* parent = nullptr);

    // Where the strip puts its text and buttons, left to right.
    QHBoxLayout& row() const { return *m_row; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Rule m_rule;
    QHBoxLayout* m_row;
};
