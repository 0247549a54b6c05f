/*
 * Paints a round glyph button and turns its glyph with a frame timer. The setters store a value
 * and ask for a repaint, while turnOrStand() starts and stops the timer from both the spinning
 * flag and the motion setting, so it runs when either changes. Painting reads the stored state and
 * changes none of it.
 */
#include "stackview/tool_button.h"

#include "ui/icon_font.h"
#include "ui/look_scope.h"
#include "stack/stack_color.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double toolSide = 34;
constexpr double toolGlyphSize = 15;
constexpr int toolTurnMilliseconds = 1400;
constexpr int toolFrameMilliseconds = 16;

} // namespace

ToolButton::ToolButton(QString glyph, QString help, QWidget* parent) : KitButton(parent), m_glyph(std::move(glyph))
{
    setHelp(help);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn.setInterval(toolFrameMilliseconds);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // Each tick adds 360 * 16 / 1400, about 4.11 degrees, whatever time has really passed, so
        // late ticks slow the turn. fmod keeps the angle below 360.
        m_angle = std::fmod(m_angle + 360.0 * toolFrameMilliseconds / toolTurnMilliseconds, 360.0);
        update();
    });
}

void ToolButton::setGlyph(const QString& glyph)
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
    // Repeating the same value must not reset the angle, or the glyph would jump upright in
    // mid-turn.
    if (spinning == m_spinning)
        return;
    m_spinning = spinning;
    m_angle = 0;
    turnOrStand();
}

void ToolButton::turnOrStand()
{
    if (m_spinning && look().motion == Motion::full) {
        // start() on a running timer would begin its interval anew.
        if (!m_turn.isActive())
            m_turn.start();
    } else {
        m_turn.stop();
        m_angle = 0;
    }
    update();
}

bool ToolButton::event(QEvent* event)
{
    // The desktop's wish for less motion may come while the glyph turns.
    if (event->type() == LookScope::changeEventType())
        turnOrStand();
    return KitButton::event(event);
}

QSize ToolButton::sizeHint() const
{
    const int length = int(std::ceil(toolSide * look().textScale));
    return {length, length};
}

void ToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the smoothed edge inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor ground = m_active       ? StackColor::stackPaper
                          : isHovering() ? StackColor::stackSlate
                                         : StackColor::faded(StackColor::stackTeal, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawEllipse(disc);
    // The origin moves to the centre before the rotation; otherwise the glyph would swing around
    // the widget's corner.
    painter.translate(disc.center());
    painter.rotate(m_angle);
    painter.setFont(iconFont(m_glyph, toolGlyphSize * look().textScale));
    // The resting disc is half see-through: over the light look's pale ground
    // it is a pale teal that a paper glyph does not read on.
    const bool paleGround = look().theme == Theme::light;
    painter.setPen(m_active || paleGround ? StackColor::stackDeep : StackColor::stackPaper);
    painter.drawText(QRectF(-disc.width() / 2, -disc.height() / 2, disc.width(), disc.height()), Qt::AlignCenter,
                     m_glyph);
}

#include "moc_tool_button.cpp"
