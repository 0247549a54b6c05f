/*
 * Draws a check state as a ring or a filled circle in the state's colour. The widget's paint event
 * centres a square in its area and hands it to the static paint, which other painters can call
 * directly. That function restores the pen and brush it changes but leaves antialiasing to the
 * caller.
 */
#include "screenkit/ci_dot.h"

#include "ui/status_colors.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double ringWidth = 1.5;
}

CIDot::CIDot(CIState state, double size, QWidget* parent) : KitWidget(parent), m_state(state), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor CIDot::colour() const
{
    const Look current = look();
    return color(m_state, current.theme, current.palette);
}

QSize CIDot::sizeHint() const
{
    // A size of 9 at a text scale of 1.25 is 11.25, rounded to 11.
    const int side = int(std::round(m_size * look().textScale));
    return {side, side};
}

void CIDot::paint(QPainter& painter, const QRectF& square, CIState state, const Look& look)
{
    const QColor colour = color(state, look.theme, look.palette);
    painter.save();
    if (state == CIState::waiting || state == CIState::running) {
        painter.setPen(QPen(colour, ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the outline, so it is inset by half the ring width: in a square of 10
        // the ellipse is 8.5 wide and its outer edge measures 10.
        painter.drawEllipse(square.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(square);
    }
    painter.restore();
}

void CIDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_state, look());
}

#include "moc_ci_dot.cpp"
