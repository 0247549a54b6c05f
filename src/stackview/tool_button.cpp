#include "stackview/tool_button.h"

#include "stack/stack_color.h"
#include "ui/icon_font.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr double toolGlyphSize = 15;

} // namespace

ToolButton::ToolButton(QChar glyph, const QString& help, QWidget* parent) : KitButton(parent), m_glyph(glyph)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setHelp(help);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(turnMilliseconds);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void ToolButton::setGlyph(QChar glyph)
{
    m_glyph = glyph;
    update();
}

void ToolButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void ToolButton::setActive(bool active)
{
    m_active = active;
    update();
}

void ToolButton::setSpinning(bool spinning)
{
    if (spinning == m_spinning)
        return;
    m_spinning = spinning;
    if (spinning && !reducesMotion()) {
        m_turn.start();
        return;
    }
    m_turn.stop();
    m_angle = 0;
    update();
}

bool ToolButton::reducesMotion()
{
    // The platform theme carries the desktop's "animations" switch here.
    return !QApplication::isEffectEnabled(Qt::UI_General);
}

void ToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor disc = m_active       ? StackColor::paper
                        : isHovering() ? StackColor::sage
                                       : StackColor::faded(StackColor::teal, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(rect()));
    painter.translate(QRectF(rect()).center());
    painter.rotate(m_angle);
    painter.setFont(iconFontFor(QString(m_glyph), toolGlyphSize));
    painter.setPen(m_active ? StackColor::ink : StackColor::paper);
    painter.drawText(QRectF(-side / 2.0, -side / 2.0, side, side), Qt::AlignCenter, QString(m_glyph));
}
