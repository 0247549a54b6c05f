/*
 * Paints a back arrow on a rounded square and sizes itself by the current text scale. Sizes and
 * colours are taken from look() at each call, so nothing has to be refreshed here when the look
 * changes.
 */
#include "screenkit/back_button.h"

#include "ui/font_faces.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {
// The icon face's arrow-left.
const QString arrowLeftGlyph = QString(QChar(0xf060));
} // namespace

BackButton::BackButton(QString destination, QWidget* parent) : KitButton(parent)
{
    setObjectName(QStringLiteral("backButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setDestination(destination);
}

// Keeps the tooltip in step with the destination: "board" gives "Back to the board".
void BackButton::setDestination(const QString& destination)
{
    m_destination = destination;
    setToolTip(QStringLiteral("Back to the ") + destination);
}

double BackButton::glyphSize() const
{
    return 18 * look().textScale;
}

QSize BackButton::sizeHint() const
{
    const double scale = look().textScale;
    // Rounded to whole pixels: at a scale of 1.25, 42.5 by 40 becomes 43 by 40.
    return {int(std::round(34 * scale)), int(std::round(32 * scale))};
}

void BackButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = look().palette;
    KitPainting::fillRounded(painter, rect(), 5, isHovering() ? palette.cardh : palette.card);
    QFont font = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), glyphSize());
    painter.setFont(font);
    painter.setPen(isHovering() ? palette.accent : palette.ink2);
    painter.drawText(rect(), Qt::AlignCenter, arrowLeftGlyph);
}

#include "moc_back_button.cpp"
