#include "ui/modal_card_shadow.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>

namespace {

// The card's outline in the shadow's colour, blurred; the image covers the
// card grown by the blur's reach on every side. A shadow has no edges to
// keep: it is blurred at a quarter of its size and drawn back at full size,
// which keeps a large card's resizing quick.
QImage blurredCard(QSize card, double radius)
{
    constexpr int shrink = 4;
    const int reach = ModalCardShadow::blurRadius / shrink;
    const QSize small = card / shrink;
    QPixmap shape(small + QSize(2 * reach, 2 * reach));
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(reach, reach), QSizeF(small)), radius / shrink, radius / shrink);
        painter.fillPath(path, QColor(0, 0, 0, int(ModalCardShadow::opacity * 255)));
    }
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(shape);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(reach);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    QImage image(shape.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const QRectF all(QPointF(0, 0), QSizeF(shape.size()));
        scene.render(&painter, all, all);
    }
    return image.scaled(card + QSize(2, 2) * ModalCardShadow::blurRadius, Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

} // namespace

ModalCardShadow::ModalCardShadow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("modalShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ModalCardShadow::follow(const QRect& card, double radius)
{
    if (card.size() != m_cardSize || radius != m_radius) {
        m_cardSize = card.size();
        m_radius = radius;
        m_image = card.isEmpty() ? QImage() : blurredCard(card.size(), radius);
    }
    setGeometry(card.translated(0, drop).adjusted(-blurRadius, -blurRadius, blurRadius, blurRadius));
    update();
}

void ModalCardShadow::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}
