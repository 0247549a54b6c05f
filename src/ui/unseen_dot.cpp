#include "ui/unseen_dot.h"

#include <QPainter>

#include <cmath>

UnseenDot::UnseenDot(double size, QWidget* parent) : KitWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Added since you last opened this"));
}

QSize UnseenDot::sizeHint() const
{
    const int side = int(std::ceil(diameter()));
    return {side, side};
}

void UnseenDot::showIn(const QRectF& box)
{
    setVisible(!box.isEmpty());
    if (!box.isEmpty())
        setGeometry(box.toAlignedRect());
}

void UnseenDot::paintEvent(QPaintEvent*)
{
    const double d = diameter();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look().palette.accent);
    painter.drawEllipse(QRectF(rect()).center(), d / 2, d / 2);
}

#include "moc_unseen_dot.cpp"
