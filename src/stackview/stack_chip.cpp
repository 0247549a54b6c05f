#include "stackview/stack_chip.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

StackChip::StackChip(QString text, Style style, QWidget* parent)
    : KitWidget(parent), m_text(std::move(text)), m_style(std::move(style))
{
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StackChip::sizeHint() const
{
    const QSizeF text = KitPainting::textSize(m_text, styled(m_style.font).font());
    return {int(std::ceil(text.width() + 2 * m_style.horizontalPadding)),
            int(std::ceil(text.height() + 2 * m_style.verticalPadding))};
}

void StackChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, m_style.radius.value_or(KitPainting::capsuleRadius(shape)),
                             m_style.ground);
    const QRectF text = shape.adjusted(m_style.horizontalPadding, m_style.verticalPadding, -m_style.horizontalPadding,
                                       -m_style.verticalPadding);
    KitPainting::drawText(painter, text, m_text, styled(m_style.font).font(), m_style.text);
    if (m_style.strike) {
        painter.setPen(QPen(*m_style.strike, 1));
        painter.drawLine(QPointF(text.left(), text.center().y()), QPointF(text.right(), text.center().y()));
    }
}
