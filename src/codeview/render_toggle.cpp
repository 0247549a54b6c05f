/*
 * Draws an eye button whose icon face, colour, tooltip and accessible name all follow one flag.
 * setRendered stores the flag, renews both texts and asks for a repaint, and paintEvent picks face
 * and colour from it.
 */
#include "codeview/render_toggle.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QPainter>

namespace {

// Font Awesome's "eye", drawn from its solid cut or its regular one.
constexpr char32_t eyeGlyph = 0xF06E;
constexpr int toggleSide = 20;
constexpr double eyeSize = 12;

} // namespace

RenderToggle::RenderToggle(QWidget* parent) : KitButton(parent)
{
    setFixedSize(toggleSide, toggleSide);
    setCursor(Qt::PointingHandCursor);
    // Gives a new button its tooltip and accessible name, which are set nowhere else.
    setRendered(false);
}

void RenderToggle::setRendered(bool rendered)
{
    m_rendered = rendered;
    setToolTip(rendered ? QStringLiteral("Back to the source") : QStringLiteral("Read it rendered"));
    setAccessibleName(rendered ? QStringLiteral("Show the source") : QStringLiteral("Show it rendered"));
    update();
}

void RenderToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const char* face = m_rendered ? FontFaces::iconSolid : FontFaces::iconRegular;
    // The glyph grows with the text scale but the box does not: at a scale of 1.5 the eye is 18 in
    // a box of 20.
    painter.setFont(GSFont::platformFont(QString::fromLatin1(face), eyeSize * look().textScale));
    painter.setPen(m_rendered ? look().palette.accent : look().palette.dim);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&eyeGlyph, 1));
}

#include "moc_render_toggle.cpp"
