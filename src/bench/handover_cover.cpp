/*
 * Paints a scrim over the whole widget with the title on a rounded card in the middle, and accepts
 * mouse presses so that they do not reach the parent. The card is measured anew from the title on
 * each paint, so setTitle() only has to store the text and ask for a repaint.
 */
#include "bench/handover_cover.h"

#include "ui/kit_painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double cardPadding = 28;
constexpr double cardRadius = 12;
constexpr double cardWidth = 420;

} // namespace

HandoverCover::HandoverCover(QWidget* parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("handoverCover"));
}

void HandoverCover::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void HandoverCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = this->look();
    painter.fillRect(rect(), look.palette.scrim);
    const QFont font = styled(GSFont::subheading).font();
    const double width = std::min<double>(cardWidth * look.textScale, this->width() - 2 * cardPadding);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // The huge height leaves the text room to wrap freely, so the result is the height it really
    // needs. The flags must be those of the drawText() call below, or the text would wrap
    // differently from what was measured.
    const QRectF text = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), flags, m_title);
    // The card follows the allowed width, not the title's own: at scale 1 in a 1000 wide window it
    // starts at 290 - 28 = 262 and is 420 + 56 = 476 wide.
    const QRectF card(QPointF((this->width() - width) / 2 - cardPadding, (height() - text.height()) / 2 - cardPadding),
                      QSizeF(width + 2 * cardPadding, text.height() + 2 * cardPadding));
    KitPainting::fillRounded(painter, card, cardRadius, look.palette.col);
    painter.setFont(font);
    painter.setPen(look.palette.ink);
    painter.drawText(card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding), flags, m_title);
}

void HandoverCover::mousePressEvent(QMouseEvent* event)
{
    // The window below waits while the hand-over runs.
    event->accept();
}
