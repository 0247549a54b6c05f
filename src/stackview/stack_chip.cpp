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

QSize StackChip::sizeFor(const QString& text, const Style& style, const QFont& font)
{
    const QSizeF measured = KitPainting::textSize(text, font);
    return {int(std::ceil(measured.width() + 2 * style.horizontalPadding)),
            int(std::ceil(measured.height() + 2 * style.verticalPadding))};
}

void StackChip::paint(QPainter& painter, const QRectF& shape, const QString& text, const Style& style,
                      const QFont& font)
{
    KitPainting::fillRounded(painter, shape, style.radius.value_or(KitPainting::capsuleRadius(shape)), style.ground);
    const QRectF inner =
        shape.adjusted(style.horizontalPadding, style.verticalPadding, -style.horizontalPadding, -style.verticalPadding);
    KitPainting::drawText(painter, inner, text, font, style.text);
    if (style.strike) {
        painter.setPen(QPen(*style.strike, 1));
        painter.drawLine(QPointF(inner.left(), inner.center().y()), QPointF(inner.right(), inner.center().y()));
    }
}

QSize StackChip::sizeHint() const
{
    return sizeFor(m_text, m_style, styled(m_style.font).font());
}

void StackChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(rect()), m_text, m_style, styled(m_style.font).font());
}

#include "moc_stack_chip.cpp"
