#pragma once

#include "ui/look.h"

#include <QColor>
#include <QRectF>

class QPainter;

// What the planning boards' cards share: the rounded ground with its coloured
// stripe down the leading edge, and the height their text needs at a width.
class CardGround {
public:
    // Fills a rounded card of `bounds` with `fill`, and its stripe.
    static void paint(QPainter& painter, const QRectF& bounds, double cornerRadius, const QColor& fill,
                      const QColor& stripe, double stripeWidth);

    // The height `measure` gives for `width` in `look`. Layouts ask again and
    // again while they settle and measuring text is the cost, so it is measured
    // once per width and look, until `forget`.
    template <typename Measure> int height(int width, const Look& look, Measure&& measure) const
    {
        if (width != m_width || look != m_look) {
            m_width = width;
            m_look = look;
            m_height = int(measure());
        }
        return m_height;
    }
    // The card's text changed: the next height is measured again.
    void forget() { m_width = -1; }

private:
    mutable int m_width = -1;
    mutable Look m_look;
    mutable int m_height = 0;
};
