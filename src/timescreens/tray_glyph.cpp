#include "timescreens/tray_glyph.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace TrayGlyph {

QColor colour(Theme desktopTheme, QStringView desktop)
{
    const QList<QStringView> desktops = desktop.split(u':');
    const bool darkPanel =
        desktopTheme == Theme::dark || std::ranges::any_of(desktops, [](QStringView name) {
            return name.compare(u"GNOME", Qt::CaseInsensitive) == 0;
        });
    return darkPanel ? QColor(0xC8, 0xCC, 0xCC) : QColor(0x2E, 0x33, 0x33);
}

QIcon icon(const QColor& colour)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face name is the table's key, not a family: a font named by it
    // would draw the glyph as an empty box.
    QFont font = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 48);
    font.setPixelSize(48);
    const QString glyph = QStringLiteral("\uF2F2");
    QPainterPath path;
    path.addText(0, 0, font, glyph);
    path.translate(QRectF(pixmap.rect()).center() - path.boundingRect().center());
    // The desktop's scheme does not always say what the panel is (a tinted or
    // themed panel, a tray that ignores the scheme): an edge in the other tone
    // keeps the stopwatch readable on a light and on a dark panel alike.
    const QColor edge = colour.lightness() > 127 ? QColor(0x1A, 0x1E, 0x1E) : QColor(0xF2, 0xF4, 0xF4);
    painter.strokePath(path, QPen(edge, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, colour);
    return QIcon(pixmap);
}

} // namespace TrayGlyph
