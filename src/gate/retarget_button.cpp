/*
 * Paints a single pen glyph from the icon font as a button. sizeHint and paintEvent both take
 * their font from glyphFont, so the measured and the drawn glyph agree at any text scale.
 */
#include "gate/retarget_button.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr char16_t penGlyph = 0xF304;
constexpr double penSize = 10;
} // namespace

RetargetButton::RetargetButton(QWidget* parent) : KitButton(parent)
{
    setObjectName(QStringLiteral("retargetButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Merge into another branch"));
    // The glyph has no readable text, so assistive technology depends on this name.
    setAccessibleName(QStringLiteral("Merge into another branch"));
}

QFont RetargetButton::glyphFont() const
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), penSize * look().textScale);
}

QSize RetargetButton::sizeHint() const
{
    const QSizeF size = KitPainting::textSize(QString(QChar(penGlyph)), glyphFont());
    // Rounded up so that a fractional size is not cut off: 9.3 by 10.0 becomes 12 by 10, with the
    // 2 extra in width.
    return {int(std::ceil(size.width())) + 2, int(std::ceil(size.height()))};
}

void RetargetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::drawText(painter, QRectF(rect()), QString(QChar(penGlyph)), glyphFont(), look().palette.dim);
}

#include "moc_retarget_button.cpp"
