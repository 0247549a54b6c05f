#include "loose/file_preview.h"

#include "loose/loose_file.h"
#include "platform/user_file_reader.h"
#include "ui/gs_font.h"
#include "ui/styled_label.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int previewPadding = 40;
// Pictures larger than this on a side are read scaled down, so a huge one
// costs no more memory than a screenful.
constexpr int previewLargestSide = 4096;

QImage readPicture(const QString& path)
{
    // Only files the document refused as text come here, and a file over its
    // limit is never previewed.
    auto bytes = UserFileReader::read(path, LooseFile::maximumTextSize);
    if (!bytes)
        return {};
    QBuffer buffer(&*bytes);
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

} // namespace

FilePreview::FilePreview(const QString& path, const QString& refusal, QWidget* parent)
    : KitWidget(parent), m_image(readPicture(path))
{
    auto* padding = new QVBoxLayout(this);
    padding->setContentsMargins(previewPadding, previewPadding, previewPadding, previewPadding);
    if (!m_image.isNull())
        return;
    m_message = new StyledLabel(refusal, GSFontStyles::sansStyle(12, GSFont::TextStyle::callout),
                                StyledLabel::role(&Palette::dim), this);
    m_message->setWrapping(0);
    m_message->setAlignment(Qt::AlignCenter);
    padding->addWidget(m_message, 0, Qt::AlignCenter);
}

void FilePreview::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    const QRect room = rect().adjusted(previewPadding, previewPadding, -previewPadding, -previewPadding);
    QSize shown = m_image.size();
    if (shown.width() > room.width() || shown.height() > room.height())
        shown.scale(room.size(), Qt::KeepAspectRatio);
    QRect place(QPoint(0, 0), shown);
    place.moveCenter(room.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, m_image);
}
