#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/kit_painting.h"

#include "support/ink_columns.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One line of text in a font a widget makes for itself, as the kit's small
// glyph buttons do, painted at its left.
class PaintedLine : public QWidget {
public:
    PaintedLine(QString text, QFont font, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)) {}

    QSizeF measured() const { return KitPainting::textSize(m_text, m_font); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitPainting::drawText(painter, rect(), m_text, m_font, Qt::black);
    }

private:
    QString m_text;
    QFont m_font;
};

// An app window's font is the kit's label face, bold and letter-spaced, and a
// painter fills what a font leaves unset from the widget it paints on. Text
// is painted in the font as measured all the same: within its measured width
// and as in a plain window.
TEST(KitPainting, TextIsPaintedInTheFontAsMeasuredWhateverTheWindowsFont)
{
    QWidget plain;
    QWidget window;
    window.setFont(GSFontModifier{GSFont::label, 1.0}.font());
    QFont pixels;
    pixels.setPixelSize(15);
    QFont demiBold;
    demiBold.setPointSizeF(9);
    demiBold.setWeight(QFont::DemiBold);
    for (const QFont& font : {pixels, demiBold, GSFont::platformFont(QString::fromLatin1(FontFaces::sans), 12)}) {
        SCOPED_TRACE(font.toString().toStdString());
        const QString text = u"Accept Incoming \u2715"_s;
        PaintedLine inPlain(text, font, &plain);
        PaintedLine inWindow(text, font, &window);
        const QSizeF measured = inWindow.measured();
        // Room to spare shows the whole line as painted.
        for (PaintedLine* line : {&inPlain, &inWindow})
            line->resize(int(measured.width()) + 60, int(std::ceil(measured.height())));
        const auto ink = inkColumns(widgetPicture(inWindow));
        ASSERT_TRUE(ink.has_value());
        EXPECT_LE(ink->second + 1, std::ceil(measured.width()) + 1);
        EXPECT_TRUE(widgetPicture(inPlain) == widgetPicture(inWindow)) << "the window's font changed the painting";
    }
}

// Measures are kept between calls: a text measured in one font is never given
// the size it had in another, however little the fonts differ, and a long
// text is measured as well as a short one.
TEST(KitPainting, AKeptMeasureIsNeverGivenForAnotherFont)
{
    const QFont label = GSFontModifier{GSFont::label, 1.0}.font();
    QFont spaced = label;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, label.letterSpacing() + 2);
    QFont larger = label;
    larger.setPointSizeF(label.pointSizeF() * 1.6);
    QFont lighter = label;
    lighter.setWeight(QFont::Light);
    const QFont other = GSFont::platformFont(QString::fromLatin1(FontFaces::sans), label.pointSizeF());
    for (const QString& text : {u"19.1.0"_s, u"installed "_s.repeated(12)}) {
        // Twice over, so the second round reads what the first one kept.
        for (int round = 0; round < 2; ++round) {
            for (const QFont& font : {label, spaced, larger, lighter, other}) {
                SCOPED_TRACE(font.toString().toStdString() + " " + text.toStdString());
                const QFontMetricsF metrics(font);
                EXPECT_EQ(KitPainting::textSize(text, font), QSizeF(metrics.horizontalAdvance(text), metrics.height()));
            }
        }
    }
}

} // namespace
