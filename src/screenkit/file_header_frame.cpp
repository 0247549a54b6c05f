/*
 * Lays out a header's information and controls side by side, or stacked when the width is too
 * small for both. The choice is made again when the parts are set, on a resize and on a layout
 * request. The layout's direction is the only record of the current arrangement, and isNarrow
 * reads it.
 */
#include "screenkit/file_header_frame.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

namespace {

constexpr int frameSideMargin = 20;
constexpr int frameEndMargin = 12;
constexpr int frameWideSpacing = 14;
constexpr int frameNarrowSpacing = 10;
constexpr int frameLeastGap = 12;

} // namespace

FileHeaderFrame::FileHeaderFrame(QWidget* parent)
    : KitWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(frameSideMargin, frameEndMargin, frameSideMargin, frameEndMargin);
}

void FileHeaderFrame::setParts(QWidget* info, QWidget* controls, Qt::Alignment narrowAlignment)
{
    m_info = info;
    m_controls = controls;
    m_narrowAlignment = narrowAlignment;
    arrange();
}

bool FileHeaderFrame::isNarrow() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

void FileHeaderFrame::arrange()
{
    // Resize and layout events can arrive before the parts are set.
    if (!m_info || !m_controls)
        return;
    // Wide while the information at its natural width, the least gap and the
    // controls fit beside each other (the row's spacing is wider than the
    // gap).
    const int needed = 2 * frameSideMargin + m_info->sizeHint().width() + std::max(frameLeastGap, frameWideSpacing) +
                       m_controls->sizeHint().width();
    const bool narrow = width() > 0 && width() < needed;
    const QBoxLayout::Direction direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Rebuilding the layout causes another layout request, so an unchanged direction has to stop
    // here.
    if (m_layout->count() > 0 && m_layout->direction() == direction)
        return;
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    m_layout->setDirection(direction);
    if (narrow) {
        m_layout->setSpacing(frameNarrowSpacing);
        m_layout->addWidget(m_info);
        m_layout->addWidget(m_controls, 0, m_narrowAlignment);
    } else {
        m_layout->setSpacing(frameWideSpacing);
        // The stretch gives the information the spare width and pushes the controls to the far
        // edge.
        m_layout->addWidget(m_info, 1, Qt::AlignVCenter);
        m_layout->addWidget(m_controls, 0, Qt::AlignVCenter);
    }
}

void FileHeaderFrame::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    arrange();
}

void FileHeaderFrame::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.panel);
}

bool FileHeaderFrame::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // Posted when a part's size hint changes, which can change the needed width without any
    // resize.
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return handled;
}

#include "moc_file_header_frame.cpp"
