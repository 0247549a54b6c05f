/*
 * Wraps a line edit in a painted ground and restyles it whenever the look changes.
 */
#include "stackview/sunk_field.h"

#include "ui/look_scope.h"

#include <QHBoxLayout>
#include <QLineEdit>

SunkField::SunkField(const QString& placeholder, QWidget* parent)
    : PaletteGround(&Palette::sunk, 6, parent), m_field(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    m_field->setFrame(false);
    m_field->setPlaceholderText(placeholder);
    layout->addWidget(m_field);
    // Focus given to the wrapper goes on to the line edit, so callers can treat the two as one
    // control.
    setFocusProxy(m_field);
    applyLook();
}

bool SunkField::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return PaletteGround::event(event);
}

void SunkField::applyLook()
{
    m_field->setFont(styled(GSFont::body).font());
    QPalette colours = m_field->palette();
    // A transparent base lets the sunk ground show through; the colour roles not set here keep
    // their values.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, look().palette.ink);
    colours.setColor(QPalette::PlaceholderText, look().palette.dim);
    m_field->setPalette(colours);
}

#include "moc_sunk_field.cpp"
