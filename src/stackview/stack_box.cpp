#include "stackview/stack_box.h"

#include "ui/kit_painting.h"

#include <QBoxLayout>
#include <QPainter>

StackBox::StackBox(Direction direction, QMargins padding, double radius, QWidget* parent)
    : KitWidget(parent), m_items(new QBoxLayout(direction == Direction::vertical ? QBoxLayout::TopToBottom
                                                                                  : QBoxLayout::LeftToRight,
                                                this)),
      m_radius(radius)
{
    m_items->setContentsMargins(padding);
    m_items->setSpacing(0);
}

void StackBox::setFill(QColor fill)
{
    setFill(StyledLabel::fixed(fill));
}

void StackBox::setFill(StyledLabel::Colour fill)
{
    m_fill = std::move(fill);
    update();
}

void StackBox::setEdge(std::optional<QColor> edge)
{
    m_edge = edge;
    update();
}

void StackBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double radius = m_radius > 0 ? m_radius : KitPainting::capsuleRadius(box);
    KitPainting::fillRounded(painter, box, radius, m_fill(look()));
    if (m_edge)
        KitPainting::strokeRoundedInside(painter, box, radius, *m_edge);
}

#include "moc_stack_box.cpp"
