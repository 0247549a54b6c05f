#include "stackview/tool_button.h"

#include "stack/stack_color.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QPainter>

ToolButton::ToolButton(QChar glyph, const QString& help, QWidget* parent) : KitButton(parent), m_glyph(glyph)
{
    setHelp(help);
    setFixedSize(sizeHint());
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(turnMilliseconds);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void ToolButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void ToolButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void ToolButton::setSpinning(bool spinning)
{
    if (spinning == isSpinning())
        return;
    if (spinning) {
        m_turn.start();
        return;
    }
    m_turn.stop();
    m_angle = 0;
    update();
}

void ToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor circle = m_active       ? StackColor::paper
                    : isHovering() ? StackColor::sage
                                   : StackColor::faded(StackColor::teal, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(QRectF(rect()));
    const QFont font = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 15);
    const QString text{m_glyph};
    const QSizeF size = KitPainting::textSize(text, font);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    KitPainting::drawText(painter, QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), text,
                          font, m_active ? StackColor::ink : StackColor::paper);
}
