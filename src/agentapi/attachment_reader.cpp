/*
 * Tries an attachment as a picture, then as a PDF, then as UTF-8 text, and fills the record from
 * the first that fits; a file that is none of these gets a note instead. Text from a PDF and from
 * a plain file passes two limits: one on how much is read, then one in characters on what the
 * reply carries. A PDF whose pages give no text has its first pages rendered as JPEGs.
 */
#include "agentapi/attachment_reader.h"

#include "agentapi/agent_text.h"
#include "agents/picture_attachment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype zeroByteWindow = 8192;
constexpr double longestPagePoints = 1600;
constexpr double largestPageScale = 2;
constexpr int pageJpegQuality = 80;

QMimeType typeByName(const QString& path)
{
    // Only the name decides and the content is not opened, so a PDF under an unknown extension is
    // not taken for one.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
}

// The text with its first `textCharacters` characters, and whether any was
// left out: cut here, or already cut from the file, whose last character read
// may then be only the start of one.
void putText(AgentAPI::AttachmentReadDTO& record, const AttachmentReader::FileText& read)
{
    const QString& text = read.text;
    AgentText::Cut kept = AgentText::cutAfter(text, AttachmentReader::textCharacters);
    // The source was cut, yet its text is within the character limit. Of 10 characters read 9 are
    // kept, since the rest of the tenth may lie past the cut; max() holds an empty text at 0.
    if (read.cut && !kept.cut)
        kept = {AgentText::firstCharacters(text, std::max<qsizetype>(0, AgentText::characterCount(text) - 1)), true};
    record.text = kept.text;
    if (kept.cut)
        record.truncated = true;
}

// The text of every page, up to `textBytes` units.
AttachmentReader::FileText documentText(const Poppler::Document& document)
{
    QString text;
    for (int index = 0; index < document.numPages(); ++index) {
        // Checked before a page is read, so pages are taken whole, and a cut is reported only when
        // at least one page is left out.
        if (text.size() > AttachmentReader::textBytes)
            return {text, true};
        if (const std::unique_ptr<Poppler::Page> page = document.page(index)) {
            if (index > 0)
                text += u'\n';
            text += page->text(QRectF());
        }
    }
    return {text, false};
}

bool readPdf(AgentAPI::AttachmentReadDTO& record, const QString& source)
{
    if (!typeByName(source).inherits(u"application/pdf"_s))
        return false;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(source);
    // The record is still untouched here, so read() can go on; the PDF's name then keeps it from
    // being read as text, and it ends with the note.
    if (!document || document->isLocked())
        return false;
    record.pages = document->numPages();
    AttachmentReader::FileText read = documentText(*document);
    // The pages of a scan still add the line breaks between them. Trimming makes such a text
    // empty, which is what sends the PDF on to the pictures.
    read.text = read.text.trimmed();
    if (!read.text.isEmpty()) {
        putText(record, read);
        return true;
    }
    QList<AgentAPI::AttachmentReadDTO::Picture> pictures;
    for (int index = 0; index < std::min(document->numPages(), AttachmentReader::scanPages); ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (const auto jpeg = page ? AttachmentReader::pageJPEG(*page) : std::nullopt)
            pictures.append({u"image/jpeg"_s, *jpeg});
    }
    record.images = pictures;
    if (document->numPages() > AttachmentReader::scanPages)
        record.note = u"A scan with no text layer: the first "_s + QString::number(AttachmentReader::scanPages) +
                      u" of its "_s + QString::number(document->numPages()) + u" pages, as pictures."_s;
    return true;
}

} // namespace

std::optional<AttachmentReader::FileText> AttachmentReader::fileText(const QString& path)
{
    // A name the system does not know may still hold text; a known one must say text.
    const QMimeType type = typeByName(path);
    // The default type, application/octet-stream, stands for an unknown name and passes. Source
    // code types pass because they derive from text/plain.
    if (type.isValid() && !type.isDefault() && !type.inherits(u"text/plain"_s))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit tells a longer file without reading it whole.
    QByteArray bytes = file.read(textBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // A zero byte is valid UTF-8, so the decoder below would not refuse it.
    if (bytes.left(zeroByteWindow).contains('\0'))
        return std::nullopt;
    // A file of exactly textBytes bytes is whole; only the extra byte marks a longer one, and it
    // is dropped again.
    const bool cut = bytes.size() > textBytes;
    if (cut)
        bytes.chop(1);
    // Where the limit split a character, a decoder that keeps state holds its
    // start back; a whole file must end on a whole character.
    QStringDecoder decoder(QStringDecoder::Utf8, cut ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return FileText{std::move(text), cut};
}

std::optional<QByteArray> AttachmentReader::pageJPEG(const Poppler::Page& page)
{
    const QSizeF points = page.pageSizeF();
    if (points.width() <= 0 || points.height() <= 0)
        return std::nullopt;
    // At 72 dpi a point is one pixel, so the scale sets the size in pixels. A page 842 points long
    // gets about 1.9 and comes out 1600 pixels long; one of 500 points would get 3.2, is held at 2
    // and comes out at 1000.
    const double scale = std::min(longestPagePoints / std::max(points.width(), points.height()), largestPageScale);
    const QImage image = page.renderToImage(72 * scale, 72 * scale);
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(pageJpegQuality);
    // JPEG has no alpha channel, so the writer is given an opaque format.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return std::nullopt;
    return bytes;
}

AgentAPI::AttachmentReadDTO AttachmentReader::read(AgentAPI::AttachmentReadDTO record, const QString& source)
{
    if (const std::optional<AgentPicture> picture = PictureAttachment::read(source)) {
        record.images = QList{AgentAPI::AttachmentReadDTO::Picture{picture->mediaType, picture->bytes}};
        return record;
    }
    if (readPdf(record, source))
        return record;
    if (const std::optional<FileText> text = fileText(source)) {
        putText(record, *text);
        return record;
    }
    record.note = u"Not text, a picture or a PDF, so it isn't shown here. It's on this computer at its path."_s;
    return record;
}
