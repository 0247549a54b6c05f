/*
 * Paints a card's rounded ground, then its stripe clipped to the same shape.
 */
#include "screenkit/card_ground.h"

#include <QPainter>
#include <QPainterPath>

void CardGround::paint(QPainter& painter, const QRectF& bounds, double cornerRadius, const QColor& fill,
                       const QColor& stripe, double stripeWidth)
{
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    painter.save();
    // The stripe is a plain rectangle; the clip rounds its corners, and the restore gives the
    // caller's clip back.
    painter.setClipPath(shape);
    painter.fillRect(QRectF(bounds.left(), bounds.top(), stripeWidth, bounds.height()), stripe);
    painter.restore();
}
