#include "board/health_marks.h"

#include "platform/store/store_health.h"
#include "ui/font_faces.h"
#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// Marks are drawn at a fixed size whatever the text scale.
constexpr double markSize = 11;
const QString warningGlyph = QString(QChar(0xF071));

QFont markFont()
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), markSize);
}

} // namespace

HealthMarks::HealthMarks(QWidget* parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("healthMarks"));
    connect(&StoreHealth::shared(), &StoreHealth::failureChanged, this, &HealthMarks::follow);
    follow();
}

bool HealthMarks::showsStoreMark() const
{
    return StoreHealth::shared().failure().has_value();
}

QString HealthMarks::storeTooltip() const
{
    const std::optional<StoreHealth::Failure> failure = StoreHealth::shared().failure();
    if (!failure)
        return QString();
    const QString at = QLocale::system().toString(failure->at.toLocalTime().time(), QLocale::ShortFormat);
    return QStringLiteral("A save didn't go through at %1: %2 Edits since may not be kept. Help ▸ Copy Diagnostics "
                          "has the details.")
        .arg(at, failure->message);
}

QSize HealthMarks::sizeHint() const
{
    const QSizeF glyph = KitPainting::textSize(warningGlyph, markFont());
    return {showsStoreMark() ? int(std::ceil(glyph.width())) : 0, int(std::ceil(glyph.height()))};
}

void HealthMarks::follow()
{
    setToolTip(storeTooltip());
    setAccessibleName(showsStoreMark() ? QStringLiteral("A save failed") : QString());
    updateGeometry();
    update();
}

void HealthMarks::paintEvent(QPaintEvent*)
{
    if (!showsStoreMark())
        return;
    QPainter painter(this);
    KitPainting::drawText(painter, rect(), warningGlyph, markFont(), look().palette.danger);
}
