#include "timescreens/tray_glyph.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace TrayGlyph {

Panel panel(Theme desktopTheme, QStringView desktop)
{
    const QList<QStringView> desktops = desktop.split(u':');
    const bool darkPanel =
        desktopTheme == Theme::dark || std::ranges::any_of(desktops, [](QStringView name) {
            return name.compare(u"GNOME", Qt::CaseInsensitive) == 0;
        });
    return darkPanel ? Panel::dark : Panel::light;
}

QIcon icon(Panel panel)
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
    // themed panel, a tray that ignores the scheme). The body is the one grey
    // that reads at 3:1 on a white, a light grey, a near-black, a black and a
    // dark blue panel alike; the rim, in the panel's opposite tone, outlines
    // it sharply on the panel the scheme names.
    const QColor body(0x84, 0x87, 0x87);
    const QColor rim = panel == Panel::dark ? QColor(0xF2, 0xF4, 0xF4) : QColor(0x1A, 0x1E, 0x1E);
    painter.strokePath(path, QPen(rim, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, body);
    return QIcon(pixmap);
}

} // namespace TrayGlyph
