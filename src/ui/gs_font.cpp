#include "ui/gs_font.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QScreen>

namespace {

// Kit lengths are device-independent pixels; a QFont takes points, which the
// paint device turns back into pixels at its logical resolution.
double pointsForPixels(double pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / dpi;
}

// The shortest text that reads back as the same double, with at least one
// digit after the point: 13 gives "13.0".
QString sizeKey(double size)
{
    QString text = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QFont GSFont::platformFont(const QString& face, double size)
{
    QFont font;
    if (const std::optional<FontFaces::Face> known = FontFaces::face(face)) {
        font.setFamilies({known->family});
        font.setWeight(known->weight);
    }
    font.setPointSizeF(pointsForPixels(size));
    return whole(font);
}

QFont GSFont::whole(QFont font)
{
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

double GSFont::naturalLineHeight(const QString& face, double size)
{
    static QMutex lock;
    static QHash<QString, double> heights;
    const QString key = face + u'|' + sizeKey(size);
    QMutexLocker locked(&lock);
    const auto found = heights.constFind(key);
    if (found != heights.constEnd())
        return *found;
    const QFontMetricsF metrics(platformFont(face, size));
    const double height = metrics.ascent() + metrics.descent() + metrics.leading();
    heights.insert(key, height);
    return height;
}
