/*
 * Turns attached files into picture bytes for a message. The type is told from the content first;
 * an accepted type within the byte limit is passed on unchanged, and other images go through a
 * decode, a size limit and a JPEG encode. The list version does this in the background, path by
 * path.
 */
#include "agents/picture_attachment.h"

#include "platform/background_work.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace {

bool sentAsItIs(const QString& mediaType)
{
    return mediaType == "image/png"_L1 || mediaType == "image/jpeg"_L1 || mediaType == "image/gif"_L1 ||
           mediaType == "image/webp"_L1;
}

std::optional<AgentPicture> shrunkToJpeg(const QString& path)
{
    QImageReader reader(path);
    // Turns the pixels as the file's orientation mark says, since the new JPEG is made from pixels
    // alone. The limit is a square, so swapping width and height can't break it.
    reader.setAutoTransform(true);
    // Decoders that can shrink while they decode never hold the full size.
    const QSize size = reader.size();
    // For example, 4000 by 3000 is decoded straight to 2000 by 1500.
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && size.isValid() &&
        std::max(size.width(), size.height()) > PictureAttachment::longestSide)
        reader.setScaledSize(
            size.scaled(PictureAttachment::longestSide, PictureAttachment::longestSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Catches formats that can't scale while decoding or don't tell their size beforehand.
    if (std::max(image.width(), image.height()) > PictureAttachment::longestSide)
        image = image.scaled(PictureAttachment::longestSide, PictureAttachment::longestSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(PictureAttachment::jpegQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return std::nullopt;
    return AgentPicture{u"image/jpeg"_s, bytes};
}

} // namespace

std::optional<AgentPicture> PictureAttachment::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // What the bytes are decides, never the name: a text file called ".png"
    // is no picture, and the agent is told its path instead.
    const QMimeType type = QMimeDatabase().mimeTypeForData(file.peek(contentHead));
    if (!type.isValid() || !type.name().startsWith("image/"_L1))
        return std::nullopt;
    // The peek left the position at the start, so the read below still gets the first bytes.
    if (sentAsItIs(type.name())) {
        // One byte past the limit tells a file that is too large without
        // reading it whole.
        const QByteArray bytes = file.read(sentAsIs + 1);
        if (bytes.size() <= sentAsIs && file.error() == QFileDevice::NoError)
            return AgentPicture{type.name(), bytes};
    }
    return shrunkToJpeg(path);
}

void PictureAttachment::readAll(QObject* owner, const QStringList& paths,
                                std::function<void(QList<AgentAttachment>)> done)
{
    runInBackground(
        owner,
        [paths] {
            QList<AgentAttachment> attachments;
            // A file that is no picture still gets its entry, with an empty picture, so its path
            // isn't lost.
            for (const QString& path : paths)
                attachments << AgentAttachment{path, read(path)};
            return attachments;
        },
        [done = std::move(done)](QList<AgentAttachment> attachments) { done(std::move(attachments)); },
        PoolPriority::userInitiated);
}
