// The application's style around the stock one.

#include "ui/kit_style.h"

#include "support/render_screens.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/standard_palette.h"

#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A menu's section title stands clear of the menu's edge: the rows just
// inside the frame above it hold nothing but the menu's ground, in both looks
// and at either end of the text scale.
TEST(KitStyleTest, AMenusSectionTitleStandsClearOfItsEdge)
{
    KitStyle::install();
    QMenu menu;
    menu.addSection(u"Branches"_s);
    menu.addAction(u"main"_s);
    for (const Theme theme : {Theme::dark, Theme::light})
        for (const double scale : {1.0, 1.6}) {
            SCOPED_TRACE(scale);
            menu.setPalette(standardPalette(galleryLook(theme, scale)));
            menu.setFont(GSFontModifier{GSFont::body, scale}.font());
            menu.adjustSize();
            const QImage shown = menu.grab().toImage();
            // Inside the frame's line, which may run along the title's edge.
            const QRect title = menu.actionGeometry(menu.actions().first()).adjusted(1, 1, -1, 0);
            const QRgb ground = shown.pixel(title.topLeft());
            for (int y = title.top(); y < title.top() + int(scale * 3); ++y)
                for (int x = title.left(); x < title.right(); ++x)
                    ASSERT_EQ(shown.pixel(x, y), ground) << "ink at " << x << ',' << y;
        }
}

} // namespace
