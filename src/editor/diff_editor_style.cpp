/*
 * Derives a window's editor style from its theme, palette and text scale. Both fonts and the line
 * height follow one rounded size. Row, emphasis and match grounds are translucent colours, while
 * the conflict grounds are mixed into the panel colour beforehand.
 */
#include "editor/diff_editor_style.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/status_colors.h"

#include <QFontDatabase>

#include <cmath>

namespace {

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The panel colour moved toward `toward` by `fraction`, in sRGB.
QColor blended(const QColor& panel, const QColor& toward, double fraction)
{
    const QColor from = panel.toRgb();
    const QColor to = toward.toRgb();
    // Each channel moves linearly: 0.2 toward 0.6 at a fraction of 0.5 gives 0.4. A fraction of 0
    // leaves the panel colour, and the panel's alpha is kept.
    auto mix = [&](float a, float b) { return a + (b - a) * float(fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            from.alphaF());
}

QFont monoFont(double size)
{
    if (FontFaces::face(QString::fromLatin1(FontFaces::mono)))
        return GSFont::platformFont(QString::fromLatin1(FontFaces::mono), size);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font takes the point size the platform font has at this size, so text
    // scales alike with either face.
    fixed.setPointSizeF(GSFont::platformFont(QString(), size).pointSizeF());
    return fixed;
}

} // namespace

DiffEditorStyle DiffEditorStyle::standard(Theme theme, const Palette& palette, double scale)
{
    const bool light = theme == Theme::light;
    auto perTheme = [&](double lightValue, double darkValue) { return light ? lightValue : darkValue; };
    // At scale 1, 12.5 rounds to 13; the line height is then 20.15 rounded to 20, and the gutter
    // font, which is not rounded, gets 9.75.
    const double size = std::round(12.5 * scale);
    const QColor green = themeGreen(theme);
    const QColor red = themeRed(theme);
    const QColor incomingBlue = light ? QColor(35, 72, 176) : QColor(127, 168, 255);

    DiffEditorStyle style;
    style.font = monoFont(size);
    style.gutterFont = monoFont(0.75 * size);
    style.lineHeight = std::round(1.55 * size);
    style.background = palette.panel;
    style.ink = palette.ink;
    style.gutterInk = palette.dim;
    style.gutterBackground = palette.panel;
    style.addedRow = withAlpha(green, perTheme(0.14, 0.10));
    style.removedRow = withAlpha(red, perTheme(0.12, 0.13));
    style.addedEmphasis = withAlpha(green, perTheme(0.30, 0.32));
    style.removedEmphasis = withAlpha(red, perTheme(0.26, 0.32));
    style.addedSign = green;
    style.removedSign = red;
    style.accent = palette.accent;
    style.rule = palette.rule;
    for (const SyntaxKind kind : allSyntaxKinds)
        style.syntax.insert(kind, color(kind, theme));
    style.error = red;
    style.warning = themeAmber(theme);
    // Mixed rather than translucent, these grounds keep the panel's own alpha.
    style.conflictCurrent = blended(palette.panel, green, perTheme(0.15, 0.13));
    style.conflictIncoming = blended(palette.panel, incomingBlue, perTheme(0.13, 0.14));
    style.conflictCurrentMarker = blended(palette.panel, green, 0.30);
    style.conflictIncomingMarker = blended(palette.panel, incomingBlue, perTheme(0.28, 0.32));
    style.conflictInk = palette.ink2;
    style.occurrence = withAlpha(palette.accent, perTheme(0.18, 0.16));
    style.bracket = withAlpha(palette.accent, perTheme(0.30, 0.34));
    style.found = withAlpha(themeAmber(theme), perTheme(0.34, 0.38));
    return style;
}
