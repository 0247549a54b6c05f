#include "timescreens/tray_glyph.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QPainter>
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
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("\uF2F2"));
    return QIcon(pixmap);
}

} // namespace TrayGlyph
