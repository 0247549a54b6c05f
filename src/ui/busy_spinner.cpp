#include "ui/busy_spinner.h"

#include <QPainter>

BusySpinner::BusySpinner(int diameter, QWidget* parent) : KitWidget(parent)
{
    setFixedSize(diameter, diameter);
    m_turn.setInterval(80);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void BusySpinner::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    m_turn.start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    KitWidget::hideEvent(event);
    m_turn.stop();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(look().palette.dim, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts arcs in sixteenths of a degree, anticlockwise.
    painter.drawArc(circle, -m_step * 30 * 16, 270 * 16);
}

#include "moc_busy_spinner.cpp"
