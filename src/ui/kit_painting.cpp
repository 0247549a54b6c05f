#include "ui/kit_painting.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace KitPainting {

QSizeF textSize(const QString& text, const QFont& font)
{
    // Screens measure the same short texts over and over (versions, badges,
    // counts), and each measure shapes the text again: the last few thousand
    // are kept, per thread, as fonts may be measured off the interface thread.
    constexpr qsizetype keptLength = 64;
    constexpr int keptTexts = 4096;
    if (text.size() > keptLength) {
        const QFontMetricsF metrics(font);
        return {metrics.horizontalAdvance(text), metrics.height()};
    }
    thread_local QCache<std::pair<QFont, QString>, QSizeF> kept(keptTexts);
    const std::pair<QFont, QString> key(font, text);
    if (const QSizeF* size = kept.object(key))
        return *size;
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    kept.insert(key, new QSizeF(size));
    return size;
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour)
{
    // Painted whole, the font is the one textSize measured whatever the
    // widget's own font.
    painter.setFont(GSFont::whole(font));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void drawChevron(QPainter& painter, const QRectF& rect, ChevronPoint point, const QColor& colour)
{
    painter.save();
    if (point == ChevronPoint::down) {
        painter.translate(rect.center());
        painter.rotate(90);
        painter.translate(-rect.center());
    }
    // The free regular icon face has no chevron; the solid one stands in.
    painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 8));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(0xF054)));
    painter.restore();
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

void strokeRoundedInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPen pen(colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double inset = 0.5;
    const double r = std::max(0.0, radius - inset);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), r, r);
}

} // namespace KitPainting
