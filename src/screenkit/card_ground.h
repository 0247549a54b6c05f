#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// What the planning boards' cards share: the rounded ground with its coloured
// stripe down the leading edge.
class CardGround {
public:
    // Fills a rounded card of `bounds` with `fill`, and its stripe.
    static void paint(QPainter& painter, const QRectF& bounds, double cornerRadius, const QColor& fill,
                      const QColor& stripe, double stripeWidth);
};
