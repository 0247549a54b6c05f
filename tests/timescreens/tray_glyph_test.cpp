#include "support/contrast.h"
#include "timescreens/tray_glyph.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using TrayGlyph::Panel;

// The panels a tray may sit on, whatever the desktop's scheme says.
const QColor panelColours[] = {QColor(0xF0, 0xF0, 0xF0), QColor(0xFF, 0xFF, 0xFF), QColor(0x1F, 0x1F, 0x1F),
                               QColor(0x00, 0x00, 0x00), QColor(0x2E, 0x3A, 0x4A)};

// Where opaque pixels of the glyph are looked at: at least `inset` pixels in
// from its edge, or within that many of it.
enum class Band { deepInside, nearTheEdge };

// The colour most of the glyph's opaque pixels in that band have (none when
// the band is empty).
QColor mostCommonOpaque(const QImage& image, int inset, Band band)
{
    const auto opaque = [&](int x, int y) {
        return image.rect().contains(x, y) && image.pixelColor(x, y).alpha() == 255;
    };
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!opaque(x, y))
                continue;
            bool nearEdge = false;
            for (int dy = -inset; dy <= inset && !nearEdge; ++dy)
                for (int dx = -inset; dx <= inset && !nearEdge; ++dx)
                    nearEdge = !opaque(x + dx, y + dy);
            if (nearEdge == (band == Band::nearTheEdge))
                ++counts[image.pixel(x, y)];
        }
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            std::tie(common, most) = std::pair(it.key(), it.value());
    return QColor::fromRgba(common);
}

// Whichever panel the glyph is drawn for, its body reads at 3:1 on every
// panel: a tinted or themed panel need not follow the desktop's scheme. Its
// rim, in the panel's opposite tone, stands out on the panel it is drawn for.
TEST(TrayGlyphTest, TheBodyReadsOnEveryPanelAndTheRimOnItsOwn)
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/week-time"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [panel, name] : {std::pair{Panel::light, u"light"_s}, {Panel::dark, u"dark"_s}}) {
        SCOPED_TRACE(name.toStdString());
        const QImage glyph = TrayGlyph::icon(panel).pixmap(64, 64).toImage();
        // Well inside the edge lies the body only; at the edge, the rim.
        const QColor body = mostCommonOpaque(glyph, 4, Band::deepInside);
        const QColor rim = mostCommonOpaque(glyph, 2, Band::nearTheEdge);
        ASSERT_EQ(body.alpha(), 255) << "the glyph has a body";
        ASSERT_EQ(rim.alpha(), 255) << "the glyph has a rim";
        EXPECT_NE(body, rim);
        QImage strip(glyph.width() * int(std::size(panelColours)), glyph.height(), QImage::Format_RGB32);
        QPainter painter(&strip);
        int x = 0;
        for (const QColor& colour : panelColours) {
            SCOPED_TRACE(colour.name().toStdString());
            EXPECT_GE(contrast(body, colour), 3.0) << "body " << body.name().toStdString();
            const bool ownPanel = (luminance(colour) < 0.2) == (panel == Panel::dark);
            if (ownPanel) {
                EXPECT_GE(contrast(rim, colour), 7.0) << "rim " << rim.name().toStdString();
            }
            painter.fillRect(x, 0, glyph.width(), glyph.height(), colour);
            painter.drawImage(x, 0, glyph);
            x += glyph.width();
        }
        painter.end();
        EXPECT_TRUE(strip.save(u"%1/tray-glyph-for-%2-panel.png"_s.arg(folder, name)));
    }
}

} // namespace
