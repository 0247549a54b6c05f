/*
 * Paints a chevron and a count label as one wide button. The setters only store their value and
 * ask for a repaint; nothing here flips the open state on a click, so that is left to the code
 * using it.
 */
#include "project/finished_fold.h"

#include "ui/font_faces.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {
const GSFont foldStyle = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2, 0.09);
const QString chevronGlyph = QString(QChar(0xf054));
constexpr double chevronSize = 9;
constexpr double foldInsetX = 30;
constexpr double foldInsetY = 12;
constexpr double foldSpacing = 8;

// The free icon set draws this chevron in its solid cut only.
QFont chevronFont()
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), chevronSize);
}
} // namespace

FinishedFold::FinishedFold(QWidget* parent) : KitButton(parent)
{
    setObjectName(QStringLiteral("finishedFold"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FinishedFold::setCount(qsizetype count)
{
    // A repaint is enough, since the hinted width doesn't depend on the count.
    m_count = count;
    update();
}

QString FinishedFold::text() const
{
    return QString::number(m_count) + QStringLiteral(" FINISHED");
}

void FinishedFold::setOpen(bool open)
{
    m_open = open;
    update();
}

QSize FinishedFold::sizeHint() const
{
    const QSizeF label = KitPainting::textSize(text(), styled(foldStyle).font());
    // The width is only a preference the layout may change. A label 12 high gives max(12, 12.6) +
    // 24 = 36.6, so 37.
    return {300, int(std::ceil(std::max(label.height(), chevronSize * 1.4) + 2 * foldInsetY))};
}

void FinishedFold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dim = look().palette.dim;
    const QFont chevron = chevronFont();
    const QSizeF glyph = KitPainting::textSize(chevronGlyph, chevron);
    const QPointF centre(foldInsetX + glyph.width() / 2, height() / 2.0);
    painter.save();
    // With the origin at the glyph's centre, the quarter turn for the open state happens in place.
    // The restore below is needed before the label, which is laid out in widget coordinates.
    painter.translate(centre);
    if (m_open)
        painter.rotate(90);
    painter.setFont(chevron);
    painter.setPen(dim);
    painter.drawText(QRectF(-glyph.width() / 2, -glyph.height() / 2, glyph.width(), glyph.height()), Qt::AlignCenter,
                     chevronGlyph);
    painter.restore();
    KitPainting::drawText(painter, QRectF(foldInsetX + glyph.width() + foldSpacing, 0, width(), height()), text(),
                          styled(foldStyle).font(), dim);
}

#include "moc_finished_fold.cpp"
