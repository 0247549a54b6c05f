#pragma once

#include "ui/kit_widget.h"

#include <QList>
#include <QRectF>

// A row of segments inside a margin, each a click target of its own. Derived
// controls say how big each segment is and paint it; the row places the
// segments, centres them vertically and reports clicks.
class SegmentedControl : public KitWidget {
    Q_OBJECT
public:
    SegmentedControl(double margin, double gap, QWidget* parent = nullptr);

    // Where each segment sits in the widget; a click anywhere inside one
    // reports it, also when it is already selected.
    QList<QRectF> segmentRects() const;
    int segmentAt(const QPointF& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void segmentClicked(int index);

protected:
    virtual int segmentCount() const = 0;
    virtual QSizeF segmentSize(int index) const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double margin_;
    double gap_;
    int pressed_ = -1;
};
