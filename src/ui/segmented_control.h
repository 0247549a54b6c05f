#pragma once

#include "ui/kit_widget.h"

#include <QList>
#include <QPointer>
#include <QRectF>

// A row of segments inside a margin, each a click target of its own. Derived
// controls say how big each segment is and paint it; the row places the
// segments, centres them vertically and reports clicks. Tab reaches the row:
// Left and Right move the kit's focus ring from segment to segment, and Space
// or Return reports the one under it as a click would.
class FocusRing;

class SegmentedControl : public KitWidget {
    Q_OBJECT
public:
    SegmentedControl(double margin, double gap, QWidget* parent = nullptr);
    ~SegmentedControl() override;

    // Where each segment sits in the widget; a click anywhere inside one
    // reports it, also when it is already selected.
    QList<QRectF> segmentRects() const;
    int segmentAt(const QPointF& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The segment the keyboard is on, which Space or Return would report.
    int keyedSegment() const { return m_keyed; }
    // The ring over the keyed segment while the row has the keyboard, none otherwise.
    QWidget* focusRing() const;

Q_SIGNALS:
    void segmentClicked(int index);

protected:
    virtual int segmentCount() const = 0;
    // Puts the keyboard on a segment, as a control does on its selected one.
    void setKeyedSegment(int index);
    virtual QSizeF segmentSize(int index) const = 0;

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the keyed segment sits in the row.
    QRect keyedArea() const;

    double m_margin;
    double m_gap;
    int m_pressed = -1;
    int m_keyed = 0;
    QPointer<FocusRing> m_ring;
};
