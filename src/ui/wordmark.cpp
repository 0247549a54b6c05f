#include "ui/wordmark.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {

const QString name = QStringLiteral("^tavrin");
const QString underscore = QStringLiteral("_");

} // namespace

Wordmark::Wordmark(QWidget* parent) : KitWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Wordmark::sizeHint() const
{
    const QSizeF size = KitPainting::textSize(name + underscore, styled(GSFont::wordmark).font());
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void Wordmark::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    const QFont font = styled(GSFont::wordmark).font();
    const double nameWidth = KitPainting::textSize(name, font).width();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::drawText(painter, rect(), name, font, palette.ink);
    KitPainting::drawText(painter, QRectF(rect()).adjusted(nameWidth, 0, 0, 0), underscore, font, palette.accent);
}

#include "moc_wordmark.cpp"
