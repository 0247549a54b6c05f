#pragma once

#include "ui/font_faces.h"

#include <QString>

#include <optional>

// One text style: a face, its size at text scale 1 and how it is set. Sizes
// and lengths are in device-independent pixels, the unit every kit length uses.
struct GSFont {
    // The platform text style a style is declared relative to. Kept with the
    // style (two styles differ by it) although fonts here do not follow it.
    enum class TextStyle { largeTitle, title, title2, title3, body, callout, caption, caption2 };

    QString face;
    double size = 0;
    bool bold = false;
    // Letter spacing as a fraction of the scaled size.
    double em = 0;
    // Line height as a multiple of the scaled size; none keeps the font's own.
    std::optional<double> lineHeight;
    TextStyle relativeTo = TextStyle::body;

    friend bool operator==(const GSFont&, const GSFont&) = default;

    // The height of one line of a face at a size: ascent, descent and leading
    // of the font, or of the system font when the face is unknown. Cached for
    // the life of the process.
    static double naturalLineHeight(const QString& face, double size);

    // The font behind a face name at a size in pixels, without bold or
    // spacing; the system font at that size when the face is unknown. It is
    // whole (below).
    static QFont platformFont(const QString& face, double size);

    // `font` with every property counted as set. A painter fills what a font
    // leaves unset from the widget it paints on, and a window's font is a
    // letter-spaced bold label face; a whole font paints as it measures.
    static QFont whole(QFont font);

    static const GSFont wordmark;
    static const GSFont figure;
    static const GSFont figureSmall;
    static const GSFont monoLarge;
    static const GSFont sectionTab;
    static const GSFont columnHead;
    static const GSFont columnCount;
    static const GSFont columnHeadSmall;
    static const GSFont mono;
    static const GSFont segmentLabel;
    static const GSFont monoLines;
    static const GSFont monoReduced;
    static const GSFont monoMeta;
    static const GSFont labelLarge;
    static const GSFont sectionLabel;
    static const GSFont sectionLabelTight;
    static const GSFont monoSmall;
    static const GSFont label;
    static const GSFont chipLabel;
    static const GSFont monoTiny;
    static const GSFont monoMicro;
    static const GSFont title;
    static const GSFont heading;
    static const GSFont subheading;
    static const GSFont strong;
    static const GSFont button;
    static const GSFont buttonSmall;
    static const GSFont strongTiny;
    static const GSFont body;
    static const GSFont bodyLines;
    static const GSFont bodyCompact;
    static const GSFont smallPlus;
    static const GSFont small;
    static const GSFont smallLines;
    static const GSFont prose;
    static const GSFont proseLoose;
};

namespace GSFontStyles {

using Rel = GSFont::TextStyle;

// The three families of named styles: the monospaced face in bold, the sans
// face, and its semibold cut.
inline GSFont monoStyle(double size, Rel rel, double em = 0, std::optional<double> lineHeight = std::nullopt)
{
    return GSFont{QString::fromLatin1(FontFaces::mono), size, true, em, lineHeight, rel};
}

inline GSFont sansStyle(double size, Rel rel, std::optional<double> lineHeight = std::nullopt)
{
    return GSFont{QString::fromLatin1(FontFaces::sans), size, false, 0, lineHeight, rel};
}

inline GSFont semiStyle(double size, Rel rel, double em = 0)
{
    return GSFont{QString::fromLatin1(FontFaces::sansSemibold), size, false, em, std::nullopt, rel};
}

} // namespace GSFontStyles

inline const GSFont GSFont::wordmark = GSFontStyles::monoStyle(34, TextStyle::largeTitle, -0.02);
inline const GSFont GSFont::figure = GSFontStyles::monoStyle(22, TextStyle::title2);
inline const GSFont GSFont::figureSmall = GSFontStyles::monoStyle(15, TextStyle::title3, 0.06);
inline const GSFont GSFont::monoLarge = GSFontStyles::monoStyle(13, TextStyle::body);
inline const GSFont GSFont::sectionTab = GSFontStyles::monoStyle(12, TextStyle::callout, 0.06);
inline const GSFont GSFont::columnHead = GSFontStyles::monoStyle(12, TextStyle::caption, 0.1);
inline const GSFont GSFont::columnCount = GSFontStyles::monoStyle(12, TextStyle::caption);
inline const GSFont GSFont::columnHeadSmall = GSFontStyles::monoStyle(11, TextStyle::caption, 0.1);
inline const GSFont GSFont::mono = GSFontStyles::monoStyle(11, TextStyle::caption);
inline const GSFont GSFont::segmentLabel = GSFontStyles::monoStyle(11, TextStyle::caption, 0.06);
inline const GSFont GSFont::monoLines = GSFontStyles::monoStyle(11, TextStyle::caption, 0, 1.45);
inline const GSFont GSFont::monoReduced = GSFontStyles::monoStyle(8.8, TextStyle::caption);
inline const GSFont GSFont::monoMeta = GSFontStyles::monoStyle(10.5, TextStyle::caption2);
inline const GSFont GSFont::labelLarge = GSFontStyles::monoStyle(10.5, TextStyle::caption2, 0.09);
inline const GSFont GSFont::sectionLabel = GSFontStyles::monoStyle(10, TextStyle::caption2, 0.09);
inline const GSFont GSFont::sectionLabelTight = GSFontStyles::monoStyle(10, TextStyle::caption2, 0.08);
inline const GSFont GSFont::monoSmall = GSFontStyles::monoStyle(10, TextStyle::caption2);
inline const GSFont GSFont::label = GSFontStyles::monoStyle(9.5, TextStyle::caption2, 0.09);
inline const GSFont GSFont::chipLabel = GSFontStyles::monoStyle(9.5, TextStyle::caption2, 0.07);
inline const GSFont GSFont::monoTiny = GSFontStyles::monoStyle(9.5, TextStyle::caption2);
inline const GSFont GSFont::monoMicro = GSFontStyles::monoStyle(8, TextStyle::caption2);
inline const GSFont GSFont::title = GSFontStyles::semiStyle(26, TextStyle::title, -0.015);
inline const GSFont GSFont::heading = GSFontStyles::semiStyle(19, TextStyle::title3);
inline const GSFont GSFont::subheading = GSFontStyles::semiStyle(15, TextStyle::body);
inline const GSFont GSFont::strong = GSFontStyles::semiStyle(14, TextStyle::body);
inline const GSFont GSFont::button = GSFontStyles::semiStyle(12, TextStyle::caption);
inline const GSFont GSFont::buttonSmall = GSFontStyles::semiStyle(11, TextStyle::caption);
inline const GSFont GSFont::strongTiny = GSFontStyles::semiStyle(10.5, TextStyle::caption2);
inline const GSFont GSFont::body = GSFontStyles::sansStyle(12.5, TextStyle::callout);
inline const GSFont GSFont::bodyLines = GSFontStyles::sansStyle(12.5, TextStyle::callout, 1.4);
inline const GSFont GSFont::bodyCompact = GSFontStyles::sansStyle(12, TextStyle::callout);
inline const GSFont GSFont::smallPlus = GSFontStyles::sansStyle(11.5, TextStyle::caption);
inline const GSFont GSFont::small = GSFontStyles::sansStyle(11, TextStyle::caption);
inline const GSFont GSFont::smallLines = GSFontStyles::sansStyle(11, TextStyle::caption, 1.4);
inline const GSFont GSFont::prose = GSFontStyles::sansStyle(13, TextStyle::callout, 1.55);
inline const GSFont GSFont::proseLoose = GSFontStyles::sansStyle(13, TextStyle::callout, 1.6);
