#include "stackview/stack_frame.h"

#include "ui/kit_painting.h"

#include <QPainter>

StackFrame::StackFrame(QColor ground, QColor outline, double radius, QWidget* parent)
    : QWidget(parent), m_ground(std::move(ground)), m_outline(std::move(outline)), m_radius(radius)
{}

void StackFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, QRectF(rect()), m_radius, m_ground);
    KitPainting::strokeRoundedInside(painter, QRectF(rect()), m_radius, m_outline);
}

#include "moc_stack_frame.cpp"
