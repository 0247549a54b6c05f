#include "ui/edit_pencil.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QPainter>

namespace {

// Font Awesome's "pencil".
constexpr char32_t pencilGlyph = 0xF303;

} // namespace

EditPencil::EditPencil(double size, QWidget* parent) : KitButton(parent), m_size(size)
{
    setFixedSize(24, 24);
    setToolTip(QStringLiteral("Edit"));
}

void EditPencil::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), m_size));
    painter.setPen(isHovering() ? palette.accent : palette.ink3);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&pencilGlyph, 1));
}

#include "moc_edit_pencil.cpp"
