/*
 * Holds a content widget in a scroll area that moves sideways only, and asks for a height that
 * fits the content whole. The ground is painted by the panel itself and shows through the unfilled
 * viewport and content.
 */
#include "codeview/markdown_panel.h"

#include "ui/kit_painting.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr double panelRadius = 6;

} // namespace

MarkdownPanel::MarkdownPanel(QWidget* content, double opacity, QWidget* parent)
    : KitWidget(parent), m_scroll(new QScrollArea(this)), m_opacity(opacity)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content is stretched when it is narrower than the viewport; when its minimum is wider it
    // keeps that, and the horizontal bar appears.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    // The ground is the panel's own; setting the content fills it otherwise.
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar comes and goes with the room, and the panel's height with it.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

QSize MarkdownPanel::sizeHint() const
{
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    // A maximum above 0 means there is something to scroll to. Content 100 high with a bar of 12
    // asks for 112, so the bar does not cover the last line.
    const int barHeight = bar->maximum() > 0 ? bar->sizeHint().height() : 0;
    return {m_scroll->widget()->sizeHint().width(), m_scroll->widget()->sizeHint().height() + barHeight};
}

QSize MarkdownPanel::minimumSizeHint() const
{
    // The width may shrink to nothing, as the content scrolls, but the height may not.
    return {0, sizeHint().height()};
}

void MarkdownPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = look().palette.sunk;
    // The opacity multiplies the colour's own alpha: 0.5 at an opacity of 0.6 gives 0.3.
    ground.setAlphaF(float(ground.alphaF() * m_opacity));
    KitPainting::fillRounded(painter, QRectF(rect()), panelRadius, ground);
}

#include "moc_markdown_panel.cpp"
