/*
 * Puts a line edit inside a painted ground and draws the border itself. The line edit gives up its
 * frame and background, so fill, corners and border come from the outer widget, while typing and
 * focus stay with the line edit. applyLook copies font and colours into it, once at construction
 * and again at each look change.
 */
#include "ui/rounded_field.h"

#include "ui/kit_painting.h"
#include "ui/look_scope.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

RoundedField::RoundedField(const QString& placeholder, Shape shape, QWidget* parent)
    : PaletteGround(shape.ground, shape.radius, parent), m_field(new QLineEdit(this)), m_shape(shape)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(shape.padding);
    m_field->setFrame(false);
    m_field->setPlaceholderText(placeholder);
    m_field->installEventFilter(this);
    layout->addWidget(m_field);
    setFocusProxy(m_field);
    applyLook();
}

bool RoundedField::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return PaletteGround::event(event);
}

bool RoundedField::eventFilter(QObject* watched, QEvent* event)
{
    // The border belongs to this widget, which must be repainted when its child gains or loses the
    // keyboard.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return PaletteGround::eventFilter(watched, event);
}

void RoundedField::paintEvent(QPaintEvent* event)
{
    // The ground goes first, or it would cover the border.
    PaletteGround::paintEvent(event);
    if (m_shape.border == Border::none)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    KitPainting::strokeRoundedInside(painter, rect(), m_shape.radius,
                                     m_field->hasFocus() ? palette.accent : palette.rule);
}

void RoundedField::applyLook()
{
    m_field->setFont(styled(m_shape.font).font());
    QPalette colours = m_field->palette();
    // A clear base lets the ground show through the line edit.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, look().palette.ink);
    colours.setColor(QPalette::PlaceholderText, look().palette.dim);
    m_field->setPalette(colours);
}

#include "moc_rounded_field.cpp"
