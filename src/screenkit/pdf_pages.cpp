#include "screenkit/pdf_pages.h"

#include "platform/background_work.h"

#include <QPaintEvent>
#include <QPainter>
#include <poppler-qt6.h>

namespace {

constexpr int pagesPadding = 40;
constexpr int pageGap = 16;
// Points to pixels at the natural size: a page is never drawn larger.
constexpr double pixelsPerPoint = 96.0 / 72.0;

} // namespace

PdfPages::PdfPages(std::shared_ptr<Poppler::Document> document, QWidget* parent)
    : KitWidget(parent), m_document(std::move(document))
{
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int index = 0; index < m_document->numPages(); ++index) {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        m_sizes.append(page ? page->pageSizeF() : QSizeF(612, 792));
    }
}

QRect PdfPages::pageRect(int index) const
{
    const int room = std::max(1, width() - 2 * pagesPadding);
    int top = pagesPadding;
    for (int at = 0; at < m_sizes.size(); ++at) {
        const QSizeF natural = m_sizes.at(at) * pixelsPerPoint;
        const double scale = std::min(1.0, room / std::max(1.0, natural.width()));
        const QSize shown = (natural * scale).toSize();
        const QRect place((width() - shown.width()) / 2, top, shown.width(), shown.height());
        if (at == index)
            return place;
        top += shown.height() + pageGap;
    }
    return QRect(0, top - pageGap + pagesPadding, 0, 0);
}

std::optional<QImage> PdfPages::rendering(int index) const
{
    const auto found = m_rendered.constFind(index);
    if (found == m_rendered.cend() || found->image.isNull())
        return std::nullopt;
    return found->image;
}

QSize PdfPages::deviceSize(int index) const
{
    return (QSizeF(pageRect(index).size()) * devicePixelRatioF()).toSize();
}

void PdfPages::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    // The end of the last page's place is the widget's height.
    setMinimumHeight(pageRect(pageCount()).top());
}

void PdfPages::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int index = 0; index < pageCount(); ++index) {
        const QRect place = pageRect(index);
        if (!place.intersects(event->rect()))
            continue;
        const auto rendered = m_rendered.constFind(index);
        if (rendered == m_rendered.cend() || rendered->size != deviceSize(index))
            want(index);
        if (rendered == m_rendered.cend() || rendered->image.isNull())
            painter.fillRect(place, Qt::white);
        else
            painter.drawImage(place, rendered->image);
        // A white sheet on a light ground keeps its edge.
        painter.setPen(look().palette.rule);
        painter.drawRect(QRectF(place).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    renderNext();
}

void PdfPages::want(int index)
{
    if (!m_wanted.contains(index))
        m_wanted.append(index);
}

void PdfPages::renderNext()
{
    if (m_rendering || m_wanted.isEmpty())
        return;
    const int index = m_wanted.takeFirst();
    const QSize size = deviceSize(index);
    const double dpi = 72.0 * size.width() / std::max(1.0, m_sizes.at(index).width());
    const double ratio = devicePixelRatioF();
    m_rendering = true;
    // The document is shared with the work, so it outlives a widget that
    // goes first; the pool renders one page at a time, as a document is no
    // place for two threads.
    runInBackground(
        this,
        [document = m_document, index, dpi] {
            const std::unique_ptr<Poppler::Page> page = document->page(index);
            return page ? page->renderToImage(dpi, dpi) : QImage();
        },
        [this, index, size, ratio](QImage image) {
            m_rendering = false;
            // A page that fails to render stays a blank sheet rather than
            // being tried again at every paint.
            image.setDevicePixelRatio(ratio);
            m_rendered.insert(index, {size, image});
            // Pages asked for meanwhile, and this one again when the width
            // changed while it rendered, are looked for by the next paint.
            m_wanted.clear();
            update();
        },
        PoolPriority::userInitiated);
}

#include "moc_pdf_pages.cpp"
