#include "screenkit/file_preview.h"

#include "platform/user_file_reader.h"
#include "screenkit/pdf_pages.h"
#include "ui/gs_font.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QVBoxLayout>
#include <poppler-qt6.h>

namespace {

constexpr int previewPadding = 40;
// Pictures larger than this on a side are read scaled down, so a huge one
// costs no more memory than a screenful.
constexpr int previewLargestSide = 4096;

QImage readPicture(QByteArray bytes, const QString& path)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The name's suffix stays the first guess, as it is for a reader given
    // the path, for formats whose bytes do not say what they are.
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > previewLargestSide)
        reader.setScaledSize(size.scaled(previewLargestSide, previewLargestSide, Qt::KeepAspectRatio));
    return reader.read();
}

// A document Poppler reads whole and that needs no password.
std::shared_ptr<Poppler::Document> readDocument(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF-"))
        return nullptr;
    std::shared_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked() || document->numPages() < 1)
        return nullptr;
    return document;
}

} // namespace

FilePreview::FilePreview(const QString& path, const QString& refusal, QWidget* parent) : KitWidget(parent)
{
    auto* padding = new QVBoxLayout(this);
    padding->setContentsMargins(0, 0, 0, 0);
    setFile(path, refusal);
}

void FilePreview::clear()
{
    m_image = QImage();
    for (QWidget* shown : {static_cast<QWidget*>(m_scroll), static_cast<QWidget*>(m_message)}) {
        if (shown) {
            layout()->removeWidget(shown);
            shown->hide();
            shown->deleteLater();
        }
    }
    m_scroll = nullptr;
    m_pages = nullptr;
    m_message = nullptr;
}

void FilePreview::setFile(const QString& path, const QString& refusal)
{
    if (path == m_path && refusal == m_refusal && (m_message || m_scroll || !m_image.isNull()))
        return;
    clear();
    m_path = path;
    m_refusal = refusal;
    auto* padding = static_cast<QVBoxLayout*>(layout());
    // Only files the caller could not show as text come here; one that is
    // gone, or over the limit, is not previewed.
    const auto bytes = path.isEmpty() ? std::nullopt : std::optional(UserFileReader::read(path, largestFile));
    if (bytes && *bytes) {
        m_image = readPicture(**bytes, path);
        if (!m_image.isNull()) {
            update();
            return;
        }
        if (std::shared_ptr<Poppler::Document> document = readDocument(**bytes)) {
            m_scroll = new QuietScroll(this);
            m_scroll->setWidgetResizable(true);
            m_pages = new PdfPages(std::move(document));
            m_scroll->setContent(m_pages);
            padding->setContentsMargins(0, 0, 0, 0);
            padding->addWidget(m_scroll);
            return;
        }
    }
    padding->setContentsMargins(previewPadding, previewPadding, previewPadding, previewPadding);
    m_message = new StyledLabel(refusal, GSFontStyles::sansStyle(12, GSFont::TextStyle::callout),
                                StyledLabel::role(&Palette::dim), this);
    m_message->setWrapping(0);
    m_message->setAlignment(Qt::AlignCenter);
    padding->addWidget(m_message, 0, Qt::AlignCenter);
}

FilePreview::Showing FilePreview::showing() const
{
    if (!m_image.isNull())
        return Showing::picture;
    return m_pages ? Showing::document : Showing::note;
}

void FilePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.panel);
    if (m_image.isNull())
        return;
    const QRect room = rect().adjusted(previewPadding, previewPadding, -previewPadding, -previewPadding);
    QSize shown = m_image.size();
    if (shown.width() > room.width() || shown.height() > room.height())
        shown.scale(room.size(), Qt::KeepAspectRatio);
    QRect place(QPoint(0, 0), shown);
    place.moveCenter(room.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, m_image);
}

#include "moc_file_preview.cpp"
