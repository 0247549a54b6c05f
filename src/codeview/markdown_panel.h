#pragma once

#include "ui/kit_widget.h"

class QScrollArea;

// A rounded ground of the markdown view for what keeps its lines whole, code
// and tables: what is wider than the column scrolls sideways inside it, and
// it is as tall as what it holds.
class MarkdownPanel : public KitWidget {
    Q_OBJECT

public:
    // `content` is shown at its natural width, or the panel's when that is
    // wider; the ground is the palette's sunk colour at `opacity`.
    MarkdownPanel(QWidget* content, double opacity, QWidget* parent = nullptr);

    QScrollArea& scroll() const { return *m_scroll; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* m_scroll;
    double m_opacity;
};
