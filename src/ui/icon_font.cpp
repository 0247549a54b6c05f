/*
 * Prefers the regular face and turns to the solid one only when the regular lacks the glyph's
 * first code point.
 */
#include "ui/icon_font.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QFontMetricsF>

QFont iconFont(const QString& glyph, double size)
{
    const QFont regular = GSFont::platformFont(QString::fromLatin1(FontFaces::iconRegular), size);
    // The empty test comes first because first() needs at least one code point.
    if (glyph.isEmpty() || QFontMetricsF(regular).inFontUcs4(glyph.toUcs4().first()))
        return regular;
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), size);
}
